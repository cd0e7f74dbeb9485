#include "parameter_rows.h"

#include "ide_globals.h"
#include "port.h"
#include "tarvo32_client.h"
#include "used_parameters.h"

#include <QHeaderView>
#include <QTimer>
#include <array>

namespace {

const QColor kUsed(255, 255, 160);

} // namespace

CParameterRows::CParameterRows(QWidget* parent) : QTableWidget(kRows, 2, parent), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("ParameterRows"));
    setHorizontalHeaderLabels({QStringLiteral("Par"), QStringLiteral("FPar")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 2; ++c)
            setItem(r, c, new QTableWidgetItem);
    connect(m_timer, &QTimer::timeout, this, &CParameterRows::OnTimer);
    m_timer->start(500);
}

void CParameterRows::ColourUsedRows(const std::string& path, int optimisationLevel) {
    std::array<uint32_t, 100> par{}, fpar{};
    ScanUsedParameters(path, par, fpar, 1, kRows + 1, optimisationLevel);
    for (int r = 0; r < kRows; ++r) {
        item(r, 0)->setBackground(par[size_t(r)] ? QBrush(kUsed) : QBrush());
        item(r, 1)->setBackground(fpar[size_t(r)] ? QBrush(kUsed) : QBrush());
    }
}

void CParameterRows::OnTimer() {
    if (!isVisible()) return;
    if (g_DeviceNumber <= 0) {
        // No device: the last values would pass for live ones.
        if (m_showingValues)
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < 2; ++c)
                    item(r, c)->setText({});
        m_showingValues = false;
        return;
    }
    const auto dev = uint16_t(g_DeviceNumber);
    std::array<int32_t, kRows> par{};
    std::array<float, kRows> fpar{};
    // A device that does not answer leaves the last values; the Parameter
    // window is the one that reports it.
    if (tarvo32::Ord410_GetParBlock(1, kRows, par.data(), dev) == 0)
        for (int r = 0; r < kRows; ++r)
            item(r, 0)->setText(QString::number(par[size_t(r)]));
    m_showingValues = true;
    if (g_ProcessorCode != 200 && tarvo32::Ord411_GetFParBlock(1, kRows, fpar.data(), dev) == 0)
        for (int r = 0; r < kRows; ++r)
            item(r, 1)->setText(QString::fromStdString(port::FormatPrintfG(fpar[size_t(r)], 6)));
    if (!report) return;
    for (int n = 1; n <= 15; ++n) {
        int32_t error = 0, timingErrors = 0;
        if (!tarvo32::Ord404_GetValue(dev, ErrorValueNumber(n), &error) || error == 0) continue;
        if (error == 20) tarvo32::Ord404_GetValue(dev, 1, &timingErrors);
        report(port::Utf8ToCp1252(RuntimeErrorText(error, timingErrors, g_LanguageEnglish != 0)), n);
    }
}
