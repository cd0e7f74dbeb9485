// Message boxes of the data logger without a window: the program shows them
// with QMessageBox, tests record them and answer from a script.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace fenrik {

enum class MessageIcon { Error, Warning, Information, Confirmation };
// YesNoDefaultNo: a question whose Yes costs someone else's work; Return
// (and a program without windows) answers No.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoDefaultNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageAnswer Show(MessageIcon icon, MessageButtons buttons, const std::string& text) = 0;
};

// The service in use; without one set, boxes are written to stderr and
// answered with their default button (OK, Yes, or No for YesNoDefaultNo).
MessageAnswer DefaultAnswer(MessageButtons buttons);
MessageService& Messages();
void SetMessageService(MessageService* service);

// Shorthands.
void ShowError(const std::string& text);
void ShowInformation(const std::string& text);
// True for OK.
bool AskOkCancel(MessageIcon icon, const std::string& text);

// Records every box; answers the queued answers first, then the default.
class MessageRecorder : public MessageService {
public:
    struct Box {
        MessageIcon icon;
        MessageButtons buttons;
        std::string text;
    };
    MessageAnswer Show(MessageIcon icon, MessageButtons buttons, const std::string& text) override;
    std::vector<Box> boxes;
    std::deque<MessageAnswer> answers;
    std::vector<std::string> Texts() const;
};

// Installs a service for the lifetime of the scope.
class ScopedMessageService {
public:
    explicit ScopedMessageService(MessageService* service);
    ~ScopedMessageService();
    ScopedMessageService(const ScopedMessageService&) = delete;
    ScopedMessageService& operator=(const ScopedMessageService&) = delete;

private:
    MessageService* previous_;
};

// Waits of the wrappers and the module scan; tests advance the simulated
// clock instead of sleeping.
void SleepMs(int ms);
void SetSleeper(void (*sleeper)(int ms));

} // namespace fenrik
