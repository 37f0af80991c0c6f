// SPDX-License-Identifier: MIT
// How long the window takes to show a folder, against the headless report of the same
// folder: the view's update (scan and rows) plus the first paint of the list, beside
// "brask --report --json FOLDER" run as a separate process, interleaved, medians.
//
//     refill_bench FOLDER [ROUNDS] [BRASK]
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "document/braskdoc.h"
#include "list/braskview.h"
#include "window/brask.h"
#include "window/mainfrm.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double TimeReport(const QString& strBrask, const QString& strFolder) {
    QElapsedTimer timer;
    timer.start();
    QProcess report;
    report.setStandardOutputFile(QProcess::nullDevice());
    report.start(strBrask, {QStringLiteral("--report"), QStringLiteral("--json"), strFolder});
    report.waitForFinished(-1);
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double TimeRefill(CMainFrame& frame) {
    QElapsedTimer timer;
    timer.start();
    frame.GetActiveDocument()->UpdateAllViews(nullptr);
    auto* pView = static_cast<CBraskView*>(frame.GetActiveView());
    pView->GetListCtrl().CommitRows();
    frame.grab();  // the first paint of the rows
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: refill_bench FOLDER [ROUNDS] [BRASK]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString strFolder = QString::fromLocal8Bit(argv[1]);
    const int nRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const QString strBrask = argc > 3 ? QString::fromLocal8Bit(argv[3])
                                      : QCoreApplication::applicationDirPath() + "/../app/brask";

    theApp.SetArguments({argv[1]});
    if (!theApp.InitInstance()) {
        return 1;
    }
    auto& frame = static_cast<CMainFrame&>(*theApp.m_pMainWnd);
    TimeRefill(frame);  // warm the cache
    std::vector<double> refills, reports;
    for (int i = 0; i < nRounds; ++i) {
        refills.push_back(TimeRefill(frame));
        reports.push_back(TimeReport(strBrask, strFolder));
    }
    const double dRefill = Median(refills);
    const double dReport = Median(reports);
    std::printf(
        "rows: %d\nwindow refill (scan + rows + paint): %.3f s\nreport --json: %.3f s\nratio: "
        "%.2f\n",
        static_cast<CBraskView*>(frame.GetActiveView())->GetListCtrl().GetItemCount(), dRefill,
        dReport, dRefill / dReport);
    theApp.ExitInstance();
    return 0;
}
