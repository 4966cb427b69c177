// The update targets of the settings window and their status, toolkit-free:
// one row per model-table row (the application last), the installed versions,
// the row and window-wide status displays, the update information that an
// outside program announces, and the last-check file "updatetime.config".
//
// Nothing here downloads or installs: an outside program does that, and on
// this system none is attached; the rows show the installed versions until
// update information arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a row status shows (the status text, the progress, the done mark and
// the check box); "keep" leaves a control as it was.
enum class RowLook { Keep, On, Off };
struct RowStatusLook {
    const char* textId;
    bool progress;
    RowLook doneMark;
    RowLook checkEnabled;
};
inline constexpr int kRowStatusCount = 9;       // 0..8
inline constexpr int kRowStatusUpToDate = 7;    // "UpdateOkText": the start of every row
inline constexpr int kRowStatusNewVersion = 1;  // "NeedUpdateText"
// The look of a row status; null outside 0..8.
const RowStatusLook* LookOfRowStatus(int status);

// The window-wide status display.
inline constexpr int kWindowStatusCount = 5;  // 0..4
inline constexpr int kWindowStatusGetting = 0;
inline constexpr int kWindowStatusHaveUpdate = 1;
inline constexpr int kWindowStatusNoInformation = 2;
inline constexpr int kWindowStatusUpdating = 3;
inline constexpr int kWindowStatusLatest = 4;
struct WindowStatusLook {
    const char* textId;
    bool ring;      // the busy ring shown (and the image hidden)
    bool withDate;  // the last-check date follows the text
};
const WindowStatusLook* LookOfWindowStatus(int status);

struct UpdateTarget {
    std::string target;     // the model table's target name ("ALL": the application)
    std::string shownName;  // "AP" for the application, else the group shown
    uint32_t installed = 0;
    int kind = 0;                  // non-zero: firmware
    std::string installedVersion;  // the application's version text
    std::string newVersion;        // announced by update information; empty: none
    std::string package;
    std::string information;  // what the announcement says about it
    int status = kRowStatusUpToDate;
    bool checked = false;
    bool checkEnabled = true;
    bool doneMark = false;
    int progress = 0;
};

// The installed version as a row shows it: "V%04x" for firmware, the version
// text for the application.
std::string InstalledVersionText(const UpdateTarget& target);
// The application's version number from its text: the dots removed, the rest
// read as a decimal number ("1.0.5" -> 105; no digits -> 0).
uint32_t VersionNumberOfText(const std::string& text);

// One target per model-table row in table order; firmware[k] is the installed
// version of target k (0 when its device is not open); the last row is the
// application with its own version.
std::vector<UpdateTarget> MakeUpdateTargets(const std::vector<uint16_t>& firmware);

// One row of update information: the target, its newest version, a text about it.
struct UpdateInformationRow {
    std::string target;
    std::string version;
    std::string information;
};

// The last-check date "%d-%d-%d" (no leading zeros).
std::string DateText(int year, int month, int day);
std::string TodayText();
// The last-check file of the user data folder.
std::string LastCheckFilePath();
// The stored date of the file; when it has none, today is written there and
// returned (*writeResult: 0 or the errno value of the write; 0 when nothing
// was written).
std::string ReadOrCreateLastCheck(const std::string& path, const std::string& today,
                                  int* writeResult = nullptr);
int WriteLastCheck(const std::string& path, const std::string& date);

class UpdateList {
  public:
    UpdateList(std::vector<UpdateTarget> targets, std::string lastCheck);

    const std::vector<UpdateTarget>& Rows() const { return rows_; }
    int Status() const { return status_; }
    const std::string& LastCheck() const { return lastCheck_; }

    // Sets a row's status and what its look changes; false for an unknown
    // row or status.
    bool SetRowStatus(size_t row, int status);
    // Sets the window-wide status; true when it is the "latest" state, in
    // which the main window drops its update badge.
    bool SetStatus(int status);
    void SetChecked(size_t row, bool checked);
    // The installed version of a firmware row, learnt from its device.
    void SetInstalledFirmware(size_t row, uint16_t version);
    bool AnyChecked() const;

    // Announced versions: a target named in `rows` whose version differs from
    // the installed one gets the new version and status 1, one whose version
    // is the installed one status 7. The window says whether any row has a
    // newer version (1), else that the installed ones are the latest (4), and
    // the last check is today. Returns the rows that matched a target.
    int TakeUpdateInformation(const std::vector<UpdateInformationRow>& rows,
                              const std::string& today);

    // Notices of an update program about the current row: 1 done, 4 progress.
    void SetCurrentRow(size_t row) { current_ = row; }
    void TakeNotice(int notice, long value);

    // The window's own close request is refused while a row is busy (0, 3, 4, 5, 6).
    bool CloseAllowed() const;

  private:
    std::vector<UpdateTarget> rows_;
    std::string lastCheck_;
    int status_ = kWindowStatusGetting;
    size_t current_ = 0;
};
