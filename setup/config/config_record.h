#pragma once
// The thirteen values of the configuration file, in the order of its lines, each a string of
// bytes held exactly as read.

#include <array>
#include <string>

namespace setup {

struct ConfigRecord {
  // The three telephone numbers, lines 1 to 3.
  std::string primaryNumber;
  std::string secondaryNumber;
  std::string tertiaryNumber;
  std::string modemPort;
  std::string modemSpeed;
  std::string audioMonitor;
  std::string callProgressMonitor;
  std::string terminalId;
  std::string displayTransactions;
  std::string inquiryPath;
  std::string responsePath;
  // Never shown; carried from the load to the save unchanged.
  std::string hiddenLine12;
  std::string hiddenLine13;

  static constexpr int kLineCount = 13;
  // Lines 1 to 11 are the form's fields, one each; 12 and 13 are only carried along.
  static constexpr int kFieldCount = 11;
  // Value of line n, 1..13.
  std::string& line(int n) { return this->*kLines[n - 1]; }
  const std::string& line(int n) const { return this->*kLines[n - 1]; }

  bool operator==(const ConfigRecord&) const = default;

 private:
  static constexpr std::array<std::string ConfigRecord::*, kLineCount> kLines = {
      &ConfigRecord::primaryNumber,       &ConfigRecord::secondaryNumber,
      &ConfigRecord::tertiaryNumber,      &ConfigRecord::modemPort,
      &ConfigRecord::modemSpeed,          &ConfigRecord::audioMonitor,
      &ConfigRecord::callProgressMonitor, &ConfigRecord::terminalId,
      &ConfigRecord::displayTransactions, &ConfigRecord::inquiryPath,
      &ConfigRecord::responsePath,        &ConfigRecord::hiddenLine12,
      &ConfigRecord::hiddenLine13};
};

}  // namespace setup
