/*
 * Reads, parses and writes JSON documents, and builds time-stamp and title strings. Reading goes
 * through ReadWholeFile and ParseJson, and every failure turns into empty text or a null value.
 * Writing renders StyledText and passes it to WriteFileAtomically, unless the file already holds
 * the same bytes. The three MakeTimeStampName overloads chain from the clock to local time to
 * formatted text.
 */
#include "profiles/json_file_util.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>

#include "link/debug_trace.h"
#include "profiles/file_io.h"
#include "profiles/text_helpers.h"

std::string CJsonFileUtil::ReadFileText(const std::string& path) {
    std::string text;
    // The error is only traced, so a missing, empty or unreadable file all give empty text.
    const int error = ReadWholeFile(path, text);
    if (DebugTraceEnabled()) {
        char line[64];
        std::snprintf(line, sizeof line, "readjsonFile 错误吗：：%d", error);
        DebugTrace(line);
    }
    return text;
}

Json::Value CJsonFileUtil::ReadJsonFile(const std::string& path) {
    const std::string text = ReadFileText(path);
    Json::Value value = ParseJson(text);
    if (value.isNull())
        DebugTrace(path);
    return value;
}

Json::Value CJsonFileUtil::ParseJson(std::string_view text) {
    if (text.empty())
        return Json::Value();
    try {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = true;
        // A deeper document makes the reader throw, and the catch below turns that into a null
        // value.
        builder["stackLimit"] = kMaxNestingDepth;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value value;
        std::string errors;
        // The reader's error messages are discarded; callers see only a null value.
        if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
            return Json::Value();
        }
        return value;
    } catch (const std::exception&) {
        return Json::Value();  // nesting too deep, or the reader gave up otherwise
    }
}

std::string CJsonFileUtil::StyledText(const Json::Value& value) {
    Json::StyledWriter writer;
    return writer.write(value) + "\n";
}

int CJsonFileUtil::WriteJsonFile(const std::string& path, const Json::Value& value) {
    std::string text;
    try {
        // Rendering can throw, for example when memory runs out; that is reported as ENOMEM and
        // the file is not touched.
        text = StyledText(value);
    } catch (const std::exception&) {
        DebugTrace("WriteJsonFile: the document cannot be written: " + path);
        return ENOMEM;
    }
    // A file that already holds these bytes is left alone: reading a setting
    // (or saving an unchanged profile) then writes nothing.
    std::string current;
    // If the current file cannot be read, the new text is simply written.
    if (ReadWholeFile(path, current) == 0 && current == text)
        return 0;
    return WriteFileAtomically(path, text);
}

std::string CJsonFileUtil::MakeTimeStampName() {
    return MakeTimeStampName(std::chrono::system_clock::now());
}

std::string CJsonFileUtil::MakeTimeStampName(std::chrono::system_clock::time_point time) {
    namespace chrono = std::chrono;
    // Flooring to whole seconds keeps the millisecond part between 0 and 999, even for times
    // before the epoch. A time 1.007 seconds past a whole second gives millisecond 7, printed as
    // "007".
    const auto whole = chrono::floor<chrono::seconds>(time);
    const time_t seconds = chrono::system_clock::to_time_t(
        chrono::time_point_cast<chrono::system_clock::duration>(whole));
    const auto millis = chrono::duration_cast<chrono::milliseconds>(time - whole);
    std::tm local{};
    // If the local time cannot be computed, the all-zero parts give "0_00_00_00_00_00_000".
    if (!localtime_r(&seconds, &local))
        return MakeTimeStampName(TimeStampParts{});
    return MakeTimeStampName(TimeStampParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                            local.tm_hour, local.tm_min, local.tm_sec,
                                            static_cast<int>(millis.count())});
}

std::string CJsonFileUtil::MakeTimeStampName(const TimeStampParts& p) {
    char text[96];
    std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", p.year, p.month, p.day,
                  p.hour, p.minute, p.second, p.millisecond);
    return text;
}

// "/a/b.profile.json" gives "b.profile". A name without a dot is kept whole, and ".hidden" becomes
// empty.
std::wstring CJsonFileUtil::GetFileTitle(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return Utf8ToWide(name);
}
