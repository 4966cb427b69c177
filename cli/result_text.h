// How the command-line tool puts a device's answer and its JSON output.
#pragma once

#include <cstdio>
#include <string>

namespace Json {
class Value;
}

// The meaning of a device result code, naming the device ("mouse", "device").
std::string ResultText(int result, const std::string& device);

// Why a data file could not be written (an errno value), for the user.
std::string WriteErrorText(int error);

// Text from a file (a profile or macro name) made safe to print: control
// characters are shown as \xHH (C1 controls as \u00HH), never sent raw to
// the terminal.
std::string PrintableText(const std::string& text);

// The value as indented JSON text (no trailing line break), and printed with one.
std::string JsonText(const Json::Value& value);
void PrintJson(std::FILE* out, const Json::Value& value);
