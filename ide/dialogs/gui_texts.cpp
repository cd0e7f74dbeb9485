#include "gui_texts.h"

#include "ide_globals.h"
#include "ide_variant.h"
#include "port.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <cstdio>
#include <memory>

QString Tr(const char* english, const char* german) {
    return QString::fromUtf8(g_LanguageEnglish ? english : german);
}

QString FromAnsi(std::string_view bytes) {
    // Windows-1252 is Latin-1 but for 0x80-0x9F, which a whole source seldom
    // holds: those few characters are mended one by one.
    QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || c > 0x9F) continue;
        const std::string utf8 = port::Cp1252ToUtf8(std::string_view(bytes.data() + i, 1));
        text.replace(i, 1, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
    return text;
}

QString FromMessage(std::string_view bytes) {
    std::string utf8 = port::MessageToUtf8(bytes);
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

namespace {
std::function<ChangedFileAnswer(const QString&)> g_changedHook;
} // namespace

bool UseQtTranslations() {
    static QTranslator* installed = nullptr;
    if (!qApp) return false;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (g_LanguageEnglish) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

void SetChangedFileAnswerHook(std::function<ChangedFileAnswer(const QString& text)> hook) {
    g_changedHook = std::move(hook);
}

ChangedFileAnswer AskOverwriteReloadCancel(QWidget* parent, const QString& text) {
    if (g_changedHook) return g_changedHook(text);
    if (g_BatchMode || !qApp) return ChangedFileAnswer::Cancel;
    QMessageBox box(QMessageBox::Warning, Caption(), text, QMessageBox::Cancel, parent);
    QPushButton* overwrite = box.addButton(Tr("&Overwrite", "Ü&berschreiben"), QMessageBox::AcceptRole);
    QPushButton* reload = box.addButton(Tr("&Reload", "&Neu laden"), QMessageBox::ResetRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == overwrite) return ChangedFileAnswer::Overwrite;
    if (box.clickedButton() == reload) return ChangedFileAnswer::Reload;
    return ChangedFileAnswer::Cancel;
}

DiskNewsAnswer AskAboutDiskNews(QWidget* parent, const QString& text, bool gone) {
    if (g_hook) {
        g_hook(text, MessageKind::Warning, true);
        return DiskNewsAnswer::Keep;
    }
    if (g_BatchMode || !qApp) return DiskNewsAnswer::Keep;
    QMessageBox box(QMessageBox::Warning, Caption(), text, QMessageBox::NoButton, parent);
    QPushButton* save =
        gone ? box.addButton(Tr("&Save Again", "&Wieder speichern"), QMessageBox::AcceptRole) : nullptr;
    QPushButton* reload = gone ? nullptr : box.addButton(Tr("&Reload", "&Neu laden"), QMessageBox::ResetRole);
    QPushButton* close = box.addButton(Tr("&Close", "S&chließen"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(Tr("&Keep", "&Behalten"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == save && save) return DiskNewsAnswer::SaveAgain;
    if (box.clickedButton() == reload && reload) return DiskNewsAnswer::Reload;
    if (box.clickedButton() == close) return DiskNewsAnswer::Close;
    return DiskNewsAnswer::Keep;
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
