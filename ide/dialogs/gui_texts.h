// Texts of the window side: every message exists in English and German and is
// chosen by g_LanguageEnglish at the moment it is shown. Sources and compiler
// messages are Windows-1252 bytes; they become QString only here, at the edge.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

// English or German by g_LanguageEnglish. Both texts are UTF-8 literals.
QString Tr(const char* english, const char* german);

// Windows-1252 bytes <-> QString.
QString FromAnsi(std::string_view bytes);
// A message of a build or a command: 1252 text with file names as the file
// system has them (port::MessageToUtf8).
QString FromMessage(std::string_view bytes);
std::string ToAnsi(const QString& text);
// File names are the platform's (UTF-8) bytes.
QString FromPath(const std::string& path);
std::string ToPath(const QString& path);

// Qt's own texts (standard buttons, file and print dialogs) in the program's
// language: Qt's translation of it is installed, or taken away for English.
// False when the translation is not installed on this machine.
bool UseQtTranslations();

enum class MessageKind { Information, Warning, Error };
// A message box in the window; in batch mode (g_BatchMode) never a box: the
// text goes to stderr instead.
void ShowMessage(QWidget* parent, const QString& text, MessageKind kind = MessageKind::Information);
// Yes/No question; in batch mode the answer is `batchAnswer`.
bool AskYesNo(QWidget* parent, const QString& text, bool batchAnswer = true, bool defaultNo = false);

enum class SaveAnswer { Yes, No, Cancel };
// Yes/No/Cancel question (the save question before a document closes); in
// batch mode No.
SaveAnswer AskYesNoCancel(QWidget* parent, const QString& text);

enum class ChangedFileAnswer { Overwrite, Reload, Cancel };
// The question before a save writes over a file that changed on disk:
// Overwrite, Reload or Cancel, Cancel the default; in batch mode Cancel.
ChangedFileAnswer AskOverwriteReloadCancel(QWidget* parent, const QString& text);
// The news about a modified document's file when the window is active
// again: it changed (Keep, Reload or Close) or is gone, deleted or moved
// (Save Again, Close or Keep); Keep the default. While a message hook is
// set, Keep.
enum class DiskNewsAnswer { Keep, Reload, Close, SaveAgain };
DiskNewsAnswer AskAboutDiskNews(QWidget* parent, const QString& text, bool gone);
void SetChangedFileAnswerHook(std::function<ChangedFileAnswer(const QString& text)> hook);

// Tests answer the boxes themselves: while a hook is set, ShowMessage and
// AskYesNo call it instead of opening a box (the result answers a question).
using MessageHook = std::function<bool(const QString& text, MessageKind kind, bool question)>;
void SetMessageHook(MessageHook hook);
// And the Yes/No/Cancel questions, while this hook is set.
void SetSaveAnswerHook(std::function<SaveAnswer(const QString& text)> hook);
