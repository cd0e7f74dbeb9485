#include "local_bar.h"

#include "ide_globals.h"
#include "tarvo32_client.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

bool ReadLocalsFromDevice(uint32_t address, int32_t count, int32_t* words, uint16_t device) {
    return tarvo32::Ord699_ReadMemory(int32_t(address), count, words, device) == 0;
}

} // namespace

CDebugLovalVars::CDebugLovalVars(QWidget* parent, LocalVariableWatch::ReadMemory read)
    : QDockWidget(QStringLiteral("Local variables"), parent),
      m_watch(read ? std::move(read) : ReadLocalsFromDevice), m_name(new QLineEdit), m_type(new QLabel),
      m_value(new QLabel), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("LocalVariablesBar"));
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("Variable")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Typ")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Value")), 0, 2);
    m_name->setObjectName(QStringLiteral("c1167"));
    m_type->setObjectName(QStringLiteral("c1168"));
    m_value->setObjectName(QStringLiteral("c1169"));
    m_type->setMinimumWidth(60);
    m_value->setMinimumWidth(100);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(m_type, 1, 1);
    grid->addWidget(m_value, 1, 2);
    grid->setRowStretch(2, 1);
    setWidget(body);
    connect(m_name, &QLineEdit::textChanged, this, &CDebugLovalVars::OnNameChange);
    connect(m_timer, &QTimer::timeout, this, &CDebugLovalVars::OnTimer);
    m_timer->start(500);
}

void CDebugLovalVars::SetView(const LocalVariableSource* source) {
    m_view = source;
}

void CDebugLovalVars::ReleaseView(const LocalVariableSource* source) {
    if (m_view == source) m_view = nullptr;
}

void CDebugLovalVars::OnNameChange() {
    if (!m_view) return;
    m_watch.SetName(m_name->text().toStdString(), *m_view);
    Show();
}

void CDebugLovalVars::Renew() {
    if (m_watch.Named()) OnNameChange();
}

void CDebugLovalVars::OnTimer() {
    if (!m_view || g_DeviceNumber <= 0) return;
    if (m_watch.Poll(*m_view, g_DeviceNumber)) Show();
}

void CDebugLovalVars::Show() {
    if (!m_watch.Named()) return;
    m_type->setText(QString::fromStdString(m_watch.Type()));
    m_value->setText(QString::fromStdString(m_watch.Value()));
}
