#include "gui_texts.h"

#include "ide_globals.h"
#include "ide_variant.h"
#include "port.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

QString Tr(const char* english, const char* german) {
    return QString::fromUtf8(g_LanguageEnglish ? english : german);
}

QString FromAnsi(std::string_view bytes) {
    std::string utf8 = port::Cp1252ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToAnsi(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    return port::Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QString FromPath(const std::string& path) {
    return QString::fromStdString(path);
}
std::string ToPath(const QString& path) {
    return path.toStdString();
}

namespace {
QString Caption() {
    return QString::fromStdString(CurrentIdeVariant().title);
}
MessageHook g_hook;
std::function<SaveAnswer(const QString&)> g_saveHook;
} // namespace

void SetSaveAnswerHook(std::function<SaveAnswer(const QString& text)> hook) {
    g_saveHook = std::move(hook);
}

SaveAnswer AskYesNoCancel(QWidget* parent, const QString& text) {
    if (g_saveHook) return g_saveHook(text);
    if (g_BatchMode || !qApp) return SaveAnswer::No;
    switch (QMessageBox::question(parent, Caption(), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return SaveAnswer::Yes;
    case QMessageBox::No:
        return SaveAnswer::No;
    default:
        return SaveAnswer::Cancel;
    }
}

void SetMessageHook(MessageHook hook) {
    g_hook = std::move(hook);
}

void ShowMessage(QWidget* parent, const QString& text, MessageKind kind) {
    if (g_hook) {
        g_hook(text, kind, false);
        return;
    }
    if (g_BatchMode || !qApp) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return;
    }
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(parent, Caption(), text);
        break;
    case MessageKind::Warning:
        QMessageBox::warning(parent, Caption(), text);
        break;
    case MessageKind::Error:
        QMessageBox::critical(parent, Caption(), text);
        break;
    }
}

bool AskYesNo(QWidget* parent, const QString& text, bool batchAnswer, bool defaultNo) {
    if (g_hook) return g_hook(text, MessageKind::Information, true);
    if (g_BatchMode || !qApp) return batchAnswer;
    return QMessageBox::question(parent, Caption(), text, QMessageBox::Yes | QMessageBox::No,
                                 defaultNo ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
}
