// The background of the main window: the skin choice, the process-wide
// subject that announces a new one to every receiver in the order they
// subscribed, and the record of the choice in "main.ini" of the user data
// folder, from which the main window takes it again at start.
#pragma once

#include <QString>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>

class QWidget;

struct SkinChangedParam {
    bool colour = false;   // true: a background colour; false: a picture
    uint32_t bkColor = 0;  // 0xAARRGGBB, with colour
    std::string bkImage;   // relative to the skin folder, or a full path
};

template <class R, class P>
class ObserverImpl;

template <class R, class P>
class ReceiverImpl {
  public:
    ReceiverImpl() = default;
    ReceiverImpl(const ReceiverImpl&) = delete;
    ReceiverImpl& operator=(const ReceiverImpl&) = delete;
    // A receiver that goes leaves its subject.
    virtual ~ReceiverImpl() {
        if (subject_)
            subject_->RemoveReceiver(this);
    }
    virtual R Receive(P param) = 0;

  private:
    friend class ObserverImpl<R, P>;
    ObserverImpl<R, P>* subject_ = nullptr;
};

template <class R, class P>
class ObserverImpl {
  public:
    void AddReceiver(ReceiverImpl<R, P>* receiver) {
        if (!receiver || receiver->subject_ == this)
            return;
        if (receiver->subject_)
            receiver->subject_->RemoveReceiver(receiver);
        receivers_[next_++] = receiver;
        receiver->subject_ = this;
    }
    void RemoveReceiver(ReceiverImpl<R, P>* receiver) {
        for (auto it = receivers_.begin(); it != receivers_.end();)
            it = it->second == receiver ? receivers_.erase(it) : std::next(it);
        if (receiver && receiver->subject_ == this)
            receiver->subject_ = nullptr;
    }
    // Calls every receiver with its own copy, in subscription order; one that
    // a receiver removes meanwhile is not called.
    void Broadcast(const P& param) {
        for (int key = 0; key < next_; ++key) {
            const auto it = receivers_.find(key);
            if (it != receivers_.end()) {
                P copy = param;
                it->second->Receive(copy);
            }
        }
    }
    size_t Count() const { return receivers_.size(); }

  private:
    std::map<int, ReceiverImpl<R, P>*> receivers_;
    int next_ = 0;
};

// The one subject of the process.
ObserverImpl<int, SkinChangedParam>& SkinChangeSubject();

// The picture a reset goes back to: the skin's own background.
inline constexpr char kDefaultSkinImage[] = "common/background.png";

// "main.ini" of the user data folder.
QString SkinRecordPath();
// Writes the choice: a picture from the list or of the user's own: "FLAGS"
// "1" and "IMAGE"; a reset: "FLAGS" "0", "IMAGE" the default picture; a
// colour: "FLAGS" "2" and "COLOR" (eight hexadecimal digits). False when it
// could not be written.
bool StoreSkinChoice(const SkinChangedParam& choice);
// The stored choice; false when there is none (the skin's own background).
bool LoadSkinChoice(SkinChangedParam& choice);

// Gives `root` the background of the choice; the default picture, or a
// picture that cannot be found, gives it back the skin's own.
void ApplySkinChoice(QWidget* root, const SkinChangedParam& choice);

// The receiver of a window that shows the background on its root control.
class RootBackground : public ReceiverImpl<int, SkinChangedParam> {
  public:
    explicit RootBackground(QWidget* root) : root_(root) {}
    int Receive(SkinChangedParam param) override {
        ApplySkinChoice(root_, param);
        return 0;
    }

  private:
    QWidget* root_;  // owned by the window that owns this receiver
};

// Copies a picture the user chose into the user data folder ("skin/"), under
// a new name, and removes the copies made before. 0 and *copied the new
// path, or an errno value (EINVAL: not a picture; EFBIG: larger than 32 MB).
int CopyPictureToUserFolder(const QString& source, QString* copied);
