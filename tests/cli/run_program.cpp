/*
 * Runs a program through the shell with each word single-quoted, sends its standard output and
 * error to files in a fresh temporary folder, and reads both back once it ends; the folder and its
 * files are removed when the run returns.
 */
#include "tests/cli/run_program.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Wraps the word in single quotes and turns each quote inside into '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s' and the shell passes it unchanged.
std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
    TempFolder folder;
    std::string command = Quote(program);
    for (const std::string& a : args)
        command += " " + Quote(a);
    // Standard input comes from /dev/null, so a program that reads input sees end of file instead
    // of waiting.
    command += " >" + Quote(folder.File("out")) + " 2>" + Quote(folder.File("err")) + " </dev/null";
    ProgramRun run;
    const int status = std::system(command.c_str());
    // exitCode keeps its -1 when the shell could not be run or a signal ended the program.
    if (status != -1 && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.out = ReadWholeFile(folder.File("out"));
    run.err = ReadWholeFile(folder.File("err"));
    return run;
}

TempFolder::TempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "r730-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Copies the whole file unchanged; a file that cannot be opened yields an empty string.
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
