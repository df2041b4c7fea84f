# -*- coding: utf-8 -*-
# Copyright (c) 2026 The setup authors
# MIT License (see the LICENSE file of the project)
"""netaccess.setup.setup_info on the controller: the module where the host has Python, the same
through the shell where it has none (plugin_utils/shell_setup.py)."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

from ansible_collections.netaccess.setup.plugins.plugin_utils.shell_setup import InfoAction


class ActionModule(InfoAction):
    pass
