#include "shell/update_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>

#include <json/json.h>

#include "link/supported_devices.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_util.h"

namespace {

constexpr std::array<RowStatusLook, kRowStatusCount> kRowLooks = {{
    {"LessUpdateText", false, RowLook::Off, RowLook::Off},
    {"NeedUpdateText", false, RowLook::Keep, RowLook::On},
    {"NeedUpdateText", false, RowLook::Keep, RowLook::On},
    {"DownloadWaitText", false, RowLook::Keep, RowLook::Keep},
    {"DownloadIngText", true, RowLook::Keep, RowLook::Keep},
    {"DownloadOkText", false, RowLook::On, RowLook::Keep},
    {"UpdateIngText", true, RowLook::Off, RowLook::Off},
    {"UpdateOkText", false, RowLook::Off, RowLook::Keep},
    {"UpdateFailText", false, RowLook::Off, RowLook::On},
}};

constexpr std::array<WindowStatusLook, kWindowStatusCount> kWindowLooks = {{
    {"GetUpdateInfoText", true, false},
    {"HaveUpdateInfoText", false, false},
    {"NoUpdateInfoText", false, false},
    {"ISUpdateINGText", false, false},
    {"UpdateIsLastText", false, true},
}};

bool SameVersion(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

const RowStatusLook* LookOfRowStatus(int status) {
    return status >= 0 && status < kRowStatusCount ? &kRowLooks[static_cast<size_t>(status)]
                                                   : nullptr;
}

const WindowStatusLook* LookOfWindowStatus(int status) {
    return status >= 0 && status < kWindowStatusCount ? &kWindowLooks[static_cast<size_t>(status)]
                                                      : nullptr;
}

std::string InstalledVersionText(const UpdateTarget& target) {
    if (!target.installedVersion.empty() || target.kind == 0)
        return target.installedVersion;
    char text[16];
    std::snprintf(text, sizeof text, "V%04x", static_cast<unsigned>(target.installed & 0xFFFFu));
    return text;
}

uint32_t VersionNumberOfText(const std::string& text) {
    uint32_t number = 0;
    for (char c : text) {
        if (c == '.')
            continue;
        if (c < '0' || c > '9')
            break;  // read as a decimal number: its leading digits
        number = number * 10 + static_cast<uint32_t>(c - '0');
        if (number > 100000000u)
            break;
    }
    return number;
}

std::vector<UpdateTarget> MakeUpdateTargets(const std::vector<uint16_t>& firmware) {
    std::vector<UpdateTarget> targets;
    for (size_t k = 0; k < kModelTable.size(); ++k) {
        const ModelRow& row = kModelTable[k];
        UpdateTarget t;
        t.target = row.target;
        t.kind = row.kind;
        const bool application = t.target == "ALL";
        t.shownName = application ? "AP" : row.groupShown;
        if (t.kind == 0) {
            t.installedVersion = row.version;
            t.installed = VersionNumberOfText(row.version);
        } else {
            t.installed = k < firmware.size() ? firmware[k] : 0;
        }
        targets.push_back(std::move(t));
    }
    return targets;
}

std::string DateText(int year, int month, int day) {
    char text[40];
    std::snprintf(text, sizeof text, "%d-%d-%d", year, month, day);
    return text;
}

std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return DateText(1970, 1, 1);
    return DateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string LastCheckFilePath() {
    return UserDataFolder() + "updatetime.config";
}

int WriteLastCheck(const std::string& path, const std::string& date) {
    Json::Value doc = CJsonFileUtil::ReadJsonFile(path);
    if (!doc.isObject())
        doc = Json::Value(Json::objectValue);
    doc["updatelasttime"]["value"] = date;
    return CJsonFileUtil::WriteJsonFile(path, doc);
}

std::string ReadOrCreateLastCheck(const std::string& path, const std::string& today,
                                  int* writeResult) {
    if (writeResult)
        *writeResult = 0;
    const Json::Value doc = CJsonFileUtil::ReadJsonFile(path);
    if (doc.isObject() && doc["updatelasttime"].isObject() &&
        doc["updatelasttime"]["value"].isString())
        return doc["updatelasttime"]["value"].asString();
    const int result = WriteLastCheck(path, today);
    if (writeResult)
        *writeResult = result;
    return today;
}

UpdateList::UpdateList(std::vector<UpdateTarget> targets, std::string lastCheck)
    : rows_(std::move(targets)), lastCheck_(std::move(lastCheck)) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].checked = false;
        SetRowStatus(i, kRowStatusUpToDate);
    }
}

bool UpdateList::SetRowStatus(size_t row, int status) {
    const RowStatusLook* look = LookOfRowStatus(status);
    if (!look || row >= rows_.size())
        return false;
    UpdateTarget& r = rows_[row];
    r.status = status;
    if (look->doneMark != RowLook::Keep)
        r.doneMark = look->doneMark == RowLook::On;
    if (look->checkEnabled != RowLook::Keep)
        r.checkEnabled = look->checkEnabled == RowLook::On;
    return true;
}

bool UpdateList::SetStatus(int status) {
    if (!LookOfWindowStatus(status))
        return false;
    status_ = status;
    return status == kWindowStatusLatest;
}

void UpdateList::SetChecked(size_t row, bool checked) {
    if (row < rows_.size())
        rows_[row].checked = checked;
}

void UpdateList::SetInstalledFirmware(size_t row, uint16_t version) {
    if (row < rows_.size() && rows_[row].kind != 0)
        rows_[row].installed = version;
}

bool UpdateList::AnyChecked() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const UpdateTarget& r) { return r.checked; });
}

int UpdateList::TakeUpdateInformation(const std::vector<UpdateInformationRow>& rows,
                                      const std::string& today) {
    int matched = 0;
    for (const UpdateInformationRow& info : rows) {
        for (size_t i = 0; i < rows_.size(); ++i) {
            UpdateTarget& r = rows_[i];
            if (r.target != info.target)
                continue;
            ++matched;
            r.information = info.information;
            const bool newer =
                !info.version.empty() && !SameVersion(info.version, InstalledVersionText(r));
            r.newVersion = newer ? info.version : std::string();
            SetRowStatus(i, newer ? kRowStatusNewVersion : kRowStatusUpToDate);
        }
    }
    if (matched == 0)
        return 0;
    lastCheck_ = today;
    const bool any = std::any_of(rows_.begin(), rows_.end(), [](const UpdateTarget& r) {
        return r.status == kRowStatusNewVersion;
    });
    SetStatus(any ? kWindowStatusHaveUpdate : kWindowStatusLatest);
    return matched;
}

void UpdateList::TakeNotice(int notice, long value) {
    if (current_ >= rows_.size())
        return;
    UpdateTarget& row = rows_[current_];
    if (notice == 4) {
        row.progress = static_cast<int>(std::clamp(value, 0L, 100L));
        return;
    }
    if (notice != 1)
        return;
    if (!row.newVersion.empty())
        row.installedVersion = row.newVersion;
    row.newVersion.clear();
    SetRowStatus(current_, kRowStatusUpToDate);
    row.checked = false;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (i != current_ && rows_[i].checked && rows_[i].status != kRowStatusUpToDate)
            return;  // the program goes on with the next one
    bool pending = false;
    for (UpdateTarget& r : rows_)
        if (r.status != kRowStatusUpToDate) {
            r.checkEnabled = true;
            pending = true;
        }
    SetStatus(pending ? kWindowStatusHaveUpdate : kWindowStatusLatest);
}

bool UpdateList::CloseAllowed() const {
    return std::none_of(rows_.begin(), rows_.end(), [](const UpdateTarget& r) {
        return r.status == 0 || (r.status >= 3 && r.status <= 6);
    });
}
