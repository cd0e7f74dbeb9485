#include "message_service.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace fenrik {

namespace {

class StderrMessages : public MessageService {
public:
    MessageAnswer Show(MessageIcon, MessageButtons buttons, const std::string& text) override {
        std::fprintf(stderr, "fenrik: %s\n", text.c_str());
        return DefaultAnswer(buttons);
    }
};

StderrMessages g_Stderr;
std::atomic<MessageService*> g_Service{nullptr};

void RealSleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::atomic<void (*)(int)> g_Sleeper{&RealSleep};

} // namespace

MessageAnswer DefaultAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::YesNo:
        return MessageAnswer::Yes;
    case MessageButtons::YesNoDefaultNo:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Ok;
    }
}

MessageService& Messages() {
    MessageService* s = g_Service.load();
    return s ? *s : g_Stderr;
}

void SetMessageService(MessageService* service) {
    g_Service.store(service);
}

void ShowError(const std::string& text) {
    Messages().Show(MessageIcon::Error, MessageButtons::Ok, text);
}

void ShowInformation(const std::string& text) {
    Messages().Show(MessageIcon::Information, MessageButtons::Ok, text);
}

bool AskOkCancel(MessageIcon icon, const std::string& text) {
    return Messages().Show(icon, MessageButtons::OkCancel, text) == MessageAnswer::Ok;
}

MessageAnswer MessageRecorder::Show(MessageIcon icon, MessageButtons buttons, const std::string& text) {
    boxes.push_back(Box{icon, buttons, text});
    if (!answers.empty()) {
        const MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    return DefaultAnswer(buttons);
}

std::vector<std::string> MessageRecorder::Texts() const {
    std::vector<std::string> texts;
    for (const Box& b : boxes)
        texts.push_back(b.text);
    return texts;
}

ScopedMessageService::ScopedMessageService(MessageService* service) : previous_(g_Service.load()) {
    g_Service.store(service);
}

ScopedMessageService::~ScopedMessageService() {
    g_Service.store(previous_);
}

void SleepMs(int ms) {
    g_Sleeper.load()(ms);
}

void SetSleeper(void (*sleeper)(int ms)) {
    g_Sleeper.store(sleeper ? sleeper : &RealSleep);
}

} // namespace fenrik
