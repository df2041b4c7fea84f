# -*- coding: utf-8 -*-
# Copyright (c) 2026 The setup authors
# MIT License (see the LICENSE file of the project)

from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):
    # The options every module of the collection takes: the file, and the program that does
    # the work on the managed host.
    DOCUMENTATION = r'''
options:
  path:
    description:
      - The config file, on the managed host.
    type: path
    required: true
  program:
    description:
      - The C(setup) program on the managed host, a name looked up in C(PATH) or a path.
      - The default finds the program under its installed name C(netaccess-setup), else C(setup).
    type: str
    default: setup
'''
