#pragma once

#include <string>

#include "app/OperationLog.h"

namespace tk6200 {

// printf-style formatting into a string (cut at 8191 characters).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf-style formatting onto a logger: a text without a leading line feed starts on a
// line of its own (an empty line before it in the file).
void LogFormatted(OperationLog& log, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace tk6200
