// Answering the modal dialogs that a window command opens, and where the
// keys go afterwards, for tests.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

// Runs `answer` on the modal dialog that the next command opens.
inline void AnswerDialog(std::function<void(QDialog*)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr) << "no dialog";
        answer(d);
    });
}

// Chooses `path` in the file dialog that the next command opens.
inline void ChooseFile(const std::string& path) {
    AnswerDialog([path](QDialog* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(files, nullptr) << "no file dialog";
        files->selectFile(QString::fromStdString(path));
        d->accept();
    });
}

// The control of a dialog by its resource id.
template <class W> W* Control(QWidget* dialog, int id) {
    W* w = dialog->findChild<W*>(QStringLiteral("c%1").arg(id));
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

// Selects an item as the user does.
inline void Pick(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// The widget that takes the keys once the window is active again.
inline QWidget* FocusOnceActive(QMainWindow& window) {
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    return QApplication::focusWidget();
}

// What is wrong with the access keys of a menu bar and its popups: an item
// without one, or two items of one menu with the same.
inline QStringList AccessKeyFaults(QWidget* menu) {
    QStringList faults;
    std::map<QChar, QString> used;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString text = QString(a->text()).replace(QStringLiteral("&&"), QString());
        const qsizetype at = text.indexOf('&');
        if (at < 0 || at + 1 >= text.size()) {
            faults << QStringLiteral("no key: ") + a->text();
        } else {
            const QChar key = text[at + 1].toLower();
            if (used.count(key)) faults << QStringLiteral("%1 and %2").arg(used[key], a->text());
            used[key] = a->text();
        }
        if (a->menu()) faults << AccessKeyFaults(a->menu());
    }
    return faults;
}

// Those of a main window's menus. The File menu's nineteen items have
// eighteen letters among their words: Recent Projects goes without.
inline QStringList MenuAccessKeyFaults(QMainWindow& window) {
    return AccessKeyFaults(window.menuBar()).filter(QRegularExpression("^(?!no key: Recent Projects$)"));
}
