// SPDX-License-Identifier: MIT
// The usage list: rows painted with their colours and bars, sorting, and the item actions.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QHeaderView>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/fakelauncher.h"
#include "app/support/testfiles.h"
#include "core/support/fakefolderlisting.h"
#include "fw/contrast.h"
#include "itemcommands/itemcommands.h"

namespace {

// Both bar searches and the fill count compare pixels with this value exactly, so they hold only
// while a bar's inside is painted in one flat colour, without smoothing.
const QColor kYellow(255, 255, 0);
// Distinct edge colours, so that an edge is seen even where it is one pixel wide.
const QColor kLight(0x12, 0x34, 0x56);
// initTestCase() puts kLight and kDark into the palette as Light and Shadow. The bars are then
// expected to start with a kLight pixel on the left and end with a kDark one on the right.
const QColor kDark(0x65, 0x43, 0x21);

// Calls match once for each pixel inside the image, row by row. MostContrasting() relies on this
// and uses the function as a plain visitor, with a match that answers false and keeps its result
// elsewhere.
template <typename Match>
int CountPixelsWhere(const QImage& image, const QRect& area, Match match) {
    int nCount = 0;
    // Clipping keeps pixelColor() within the image. An area that lies wholly outside becomes
    // empty, its bottom above its top, so the loops do not run and the count is 0.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            nCount += match(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return nCount;
}

// rgb() reduces both colours to 8 bits per channel with full alpha. QColor's own comparison would
// also look at the colour model and alpha.
int CountPixels(const QImage& image, const QRect& area, const QColor& color) {
    return CountPixelsWhere(image, area,
                            [&](const QColor& pixel) { return pixel.rgb() == color.rgb(); });
}

// Text is smoothed: its cores are near the text colour, its fringes mixed with the fill.
bool IsNearlyBlue(const QColor& pixel) {
    return pixel.blue() > 200 && pixel.red() < 70 && pixel.green() < 70;
}

bool IsNearlyBlack(const QColor& pixel) {
    return pixel.blue() < 70 && pixel.red() < 70 && pixel.green() < 70;
}

// What pdftotext reads from strPdf with the given options.
QString PdfText(const QString& strPdf, const QStringList& options) {
    // The "-" as output name sends the text to standard output. An empty string comes back if the
    // tool cannot be started, takes over a minute or reports an error, so callers see that as text
    // that is absent.
    QProcess process;
    process.start("pdftotext", options + QStringList{strPdf, "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pixel of area that stands furthest from fill: a text's core.
QColor MostContrasting(const QImage& image, const QRect& area, const QColor& fill) {
    // Starting from the fill itself gives a ratio of 1. An area without any text therefore returns
    // the fill, which then fails a check for 4.5:1.
    QColor most = fill;
    CountPixelsWhere(image, area, [&](const QColor& pixel) {
        if (CContrast::Ratio(pixel, fill) > CContrast::Ratio(most, fill)) {
            most = pixel;
        }
        return false;
    });
    return most;
}

// The runs of pixel columns in area that hold ink, a pixel of ink differing clearly from
// the fill at the area's left edge: one run per glyph of a text whose glyphs do not touch.
QList<std::pair<int, int>> InkRuns(const QImage& image, const QRect& area) {
    // The fill is sampled once, at the left edge and half height. The area must therefore begin
    // with a column free of ink there, or text and background change roles.
    const QColor fill = image.pixelColor(area.left(), area.center().y());
    QList<std::pair<int, int>> runs;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool bInk = false;
        // One pixel of ink is enough for a column, so the search down the column ends at the
        // first.
        for (int y = area.top(); y <= area.bottom() && !bInk; ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // The differences of the three channels are added up. On white, a grey of 190 gives 3
            // x 65 = 195 and still counts as fill, while 188 gives 3 x 67 = 201 and is ink. This
            // drops the faint fringes of smoothed text.
            bInk = std::abs(pixel.red() - fill.red()) + std::abs(pixel.green() - fill.green()) +
                       std::abs(pixel.blue() - fill.blue()) >
                   200;
        }
        // A run grows only if it ended in the column just before this one. Ink in columns 3, 4 and
        // 7 gives the runs (3, 4) and (7, 7).
        if (bInk && !runs.isEmpty() && runs.last().second == x - 1) {
            runs.last().second = x;
        } else if (bInk) {
            runs.append({x, x});
        }
    }
    return runs;
}

// The ink runs of strText drawn alone in font.
QList<std::pair<int, int>> InkRunsOf(const QString& strText, const QFont& font) {
    // The image is 20 pixels wider than the text's advance, so the centred text leaves blank
    // columns on both sides. InkRuns() needs the left one to read the fill.
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(strText) + 20, metrics.height() + 10,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, strText);
    // Ends painting before the image is read, so that the pixels are complete when InkRuns() looks
    // at them.
    painter.end();
    return InkRuns(image, image.rect());
}

// Scans as the user "nobody" while it lives when the test runs as root, whom no folder
// keeps out; ok() is false when that cannot be done.
class CUnprivileged {
public:
    // For a user other than root nothing changes and ok() stays true, since folder permissions
    // already apply to that user. Only the effective user id is switched, which is what lets the
    // destructor take root's id back.
    CUnprivileged() {
        if (::geteuid() != 0) {
            return;
        }
        const passwd* pNobody = ::getpwnam("nobody");
        // Without an account "nobody", or if the switch is refused, m_bDropped stays false. The
        // destructor then leaves the id alone and ok() reports false.
        m_bDropped = pNobody != nullptr && ::seteuid(pNobody->pw_uid) == 0;
        m_bOk = m_bDropped;
    }
    ~CUnprivileged() {
        // The effective id belongs to the whole process. Going on as "nobody" would run every
        // later test case with the wrong rights, so the run is aborted instead.
        if (m_bDropped && ::seteuid(0) != 0) {
            qFatal("cannot become root again");
        }
    }
    CUnprivileged(const CUnprivileged&) = delete;
    CUnprivileged& operator=(const CUnprivileged&) = delete;
    bool ok() const { return m_bOk; }

private:
    bool m_bDropped = false;
    bool m_bOk = true;
};

// Closes folders to everyone while it lives.
class CClosedFolders {
public:
    // The folders should not lie inside one another: once a parent has mode 0, an owner who is not
    // root can no longer reach the child to change it.
    explicit CClosedFolders(QStringList folders) : m_folders(std::move(folders)) {
        for (const QString& strFolder : m_folders) {
            ::chmod(QFile::encodeName(strFolder).constData(), 0);
        }
    }
    // Sets 0755 whatever the mode was before. The folders must be open again for later scans and
    // so that the temporary tree can be removed by an ordinary user.
    ~CClosedFolders() {
        for (const QString& strFolder : m_folders) {
            ::chmod(QFile::encodeName(strFolder).constData(), 0755);
        }
    }
    CClosedFolders(const CClosedFolders&) = delete;
    CClosedFolders& operator=(const CClosedFolders&) = delete;

private:
    QStringList m_folders;
};

}  // namespace

class BraskViewTest : public QObject, private CAppHarness {
    Q_OBJECT

private:
    // Shows folder sizes (name -> bytes; a name ending in "/" is a folder) in the window.
    void Show(const std::vector<std::pair<QString, qint64>>& children) {
        // The new folder takes the place of the one from an earlier call, which is deleted from
        // disk with its contents. The member keeps the current tree alive after Show() returns, as
        // the tests go on to open, remove and rescan its files.
        m_pTree = std::make_unique<QTemporaryDir>();
        for (const auto& [strName, nBytes] : children) {
            if (strName.endsWith('/')) {
                // A folder gets its size from a single file in it: "folder/" with 10 bytes becomes
                // "folder/inner" of 10 bytes. That is why tests expect the one row "inner" after
                // entering such a folder.
                WriteSparseFile(m_pTree->filePath(strName + "inner"), nBytes);
            } else {
                WriteSparseFile(m_pTree->filePath(strName), nBytes);
            }
        }
        // The window comes last, so that its first scan finds the finished tree.
        ShowWindow(m_pTree->path());
    }
    QRect RowRect(int nRow, int nCode = LVIR_BOUNDS) const {
        QRect rect;
        List().GetItemRect(nRow, rect, nCode);
        return rect;
    }
    // Adds the widths of the three columns before the graph to the left of the name cell. The
    // result is in the viewport's coordinates, the same that the image from Paint() uses.
    int GraphLeft(int nRow) const {
        return RowRect(nRow, LVIR_LABEL).left() + List().GetColumnWidth(0) +
               List().GetColumnWidth(1) + List().GetColumnWidth(2);
    }
    // The bar's width on row nRow: from the column's left to its dark right edge.
    int BarWidth(const QImage& image, int nRow) const {
        // Walks from the column's right end to the left, so the first kDark pixel met is the bar's
        // outer edge. An edge at nLeft + 399 gives a width of 400. With no such pixel the width is
        // 0, as for rows without a share.
        const int y = RowRect(nRow).center().y();
        const int nLeft = GraphLeft(nRow);
        for (int x = nLeft + List().GetColumnWidth(3) - 1; x >= nLeft; --x) {
            if (image.pixelColor(x, y).rgb() == kDark.rgb()) {
                return x - nLeft + 1;
            }
        }
        return 0;
    }
    // One past the last yellow pixel across the middle of row nRow: the bar's right edge.
    int BarEdge(const QImage& image, int nRow) const {
        // Looks for the yellow inside rather than for the outline, whose colour changes with the
        // palette under test. The column returned is the outline's own pixel, just right of the
        // yellow. Without yellow it is -1, which no graph column can be.
        const int y = RowRect(nRow).center().y();
        for (int x = GraphLeft(nRow) + List().GetColumnWidth(3) - 1; x >= GraphLeft(nRow); --x) {
            if (image.pixelColor(x, y).rgb() == kYellow.rgb()) {
                return x + 1;
            }
        }
        return -1;
    }
    // Grabs the viewport alone, without the header, so that positions from RowRect() can be used
    // on the image unchanged.
    QImage Paint() const { return List().viewport()->grab().toImage(); }
    void FocusRow(int nRow) const {
        List().SetItemState(nRow, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    }
    // Checks the two left corners only. A row wider than the viewport still counts as shown, but
    // one cut off at the top or bottom does not.
    bool IsShown(int nRow) const {
        const QRect row = RowRect(nRow);
        return List().viewport()->rect().contains(row.topLeft()) &&
               List().viewport()->rect().contains(row.bottomLeft());
    }
    std::string Path(const QString& strName) const {
        return m_pTree->filePath(strName).toStdString();
    }

    // A listing in memory that the document scans through from now on.
    CFakeFolderListing& Listing() {
        // The document works through the object owned here, so it must live as long as the
        // document may scan. Document() is needed as well, which is why the tests call Show()
        // first, with no children if the tree on disk does not matter.
        m_pListing = std::make_unique<CFakeFolderListing>();
        Document()->SetListing(*m_pListing);
        return *m_pListing;
    }

    // The steps build on one another: the folder is set, then the views are told, with no view
    // left out, and then the rows are committed. Callers can read rows and rectangles right after
    // the call.
    void Rescan(const std::string& strFolder) {
        Document()->SetFolder(strFolder);
        Document()->UpdateAllViews(nullptr);
        List().CommitRows();
    }

    std::unique_ptr<QTemporaryDir> m_pTree;
    std::unique_ptr<CFakeFolderListing> m_pListing;
    QTemporaryDir m_settings;
    CFakeDialogs m_dialogs;
    QPalette m_palette;  // the palette of the test case before it set its own

private slots:
    // Runs once before all cases. Only the roles Light and Shadow are replaced in a copy of the
    // palette, so that the other colours stay as the style chose them.
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Light, kLight);
        palette.setColor(QPalette::Shadow, kDark);
        QApplication::setPalette(palette);
    }
    void init() {
        // Assigning a fresh value clears the messages, menu records and answers of the last case
        // while keeping the very object that Isolate() was given.
        m_dialogs = CFakeDialogs();
        // Taken before each data row, since Qt Test runs init() and cleanup() around each of them.
        // A case may thus set a palette of its own without disturbing the search for kLight and
        // kDark in the next.
        m_palette = QApplication::palette();
    }
    void cleanup() {
        QApplication::setPalette(m_palette);
        theApp.ExitInstance();
        m_pListing.reset();  // the document read through it until now
    }

    // Bars are scaled to the largest share, not to 100 %. For 300 and 100 bytes the shares are 75
    // % and 25 %: the first bar is 400 pixels wide and the second 400 x 25 / 75 = 133.3, cut to
    // 133. If all sizes are 0, no bar has a right edge and the widths are 0.
    void barsScaleToTheLargestShare_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("three equal") << QList<qint64>{100, 100, 100} << QList<int>{399, 399, 399};
        QTest::newRow("largest 500") << QList<qint64>{50, 50} << QList<int>{400, 400};
        QTest::newRow("a quarter") << QList<qint64>{300, 100} << QList<int>{400, 133};
        QTest::newRow("all empty") << QList<qint64>{0, 0} << QList<int>{0, 0};
    }
    void barsScaleToTheLargestShare() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<int>, widths);
        std::vector<std::pair<QString, qint64>> children;
        for (int i = 0; i < sizes.size(); ++i) {
            children.emplace_back(QStringLiteral("f%1").arg(i), sizes[i]);
        }
        Show(children);
        const QImage image = Paint();
        for (int i = 0; i < sizes.size(); ++i) {
            // Rows are found by name, because the order in which the file system lists the files
            // is not known.
            const int nRow = RowOf(QStringLiteral("f%1").arg(i));
            QCOMPARE(BarWidth(image, nRow), widths[i]);
            // The bar without its one-pixel outline: a width of 400 leaves 398 columns, each pixel
            // of which must be yellow. The lower bound of 0 keeps the rectangle from getting a
            // negative width for empty bars; both sides of the comparison are then 0.
            const QRect bar(GraphLeft(nRow) + 1, RowRect(nRow).top() + 1,
                            std::max(widths[i] - 2, 0), RowRect(nRow).height() - 2);
            QCOMPARE(CountPixels(image, bar, kYellow), bar.width() * bar.height());
        }
    }

    // The total is not zero here, unlike in the "all empty" row above, but the row's own share is.
    // Its left edge is still drawn at the first pixel of the graph column, with no yellow anywhere
    // in the row.
    void aZeroShareStillShowsTheEdge() {
        Show({{"big", 1000}, {"empty", 0}});
        const QImage image = Paint();
        const int nRow = RowOf("empty");
        const int y = RowRect(nRow).center().y();
        QCOMPARE(image.pixelColor(GraphLeft(nRow), y).rgb(), kLight.rgb());
        QCOMPARE(CountPixels(image, RowRect(nRow), kYellow), 0);
    }

    // Folders in the text colour and files in blue on every theme, light or dark, selected or
    // not: each text at 4.5:1 or more from the fill it is drawn on, the bar's outline at 3:1
    // or more, measured on the painted pixels. The default light palette keeps black folders,
    // pure blue files and the palette's own edges.
    void everyTextAndTheBarsOutlineReadOnThePalette_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("light");
        // Taken from the style and not from the application, whose palette already carries the
        // test's kLight and kDark.
        const QPalette standard = QApplication::style()->standardPalette();
        QTest::newRow("default light") << standard << true;
        const auto dark = [](QColor base, QColor text, QColor highlight, QColor light,
                             QColor shadow) {
            // The constructor derives the roles that are not set below from this dark grey, so
            // that no light default remains in a dark theme.
            QPalette palette(QColor(53, 53, 53));
            palette.setColor(QPalette::Base, base);
            palette.setColor(QPalette::Text, text);
            palette.setColor(QPalette::Highlight, highlight);
            palette.setColor(QPalette::HighlightedText, Qt::white);
            palette.setColor(QPalette::Light, light);
            palette.setColor(QPalette::Shadow, shadow);
            return palette;
        };
        QTest::newRow("dark") << dark({30, 30, 30}, {230, 230, 230}, {42, 130, 218}, {90, 90, 90},
                                      {0, 0, 0})
                              << false;
        QTest::newRow("dark, dark highlight")
            << dark({25, 25, 25}, {220, 220, 220}, {30, 50, 90}, {70, 70, 70}, {20, 20, 20})
            << false;
        QTest::newRow("dark grey, bright highlight")
            << dark({45, 45, 45}, {255, 255, 255}, {53, 132, 228}, {60, 60, 60}, {0, 0, 0})
            << false;
    }
    void everyTextAndTheBarsOutlineReadOnThePalette() {
        QFETCH(QPalette, palette);
        QFETCH(bool, light);
        // Set before the window is made, so that everything in it is created and painted under the
        // palette being tested. cleanup() puts the old one back.
        QApplication::setPalette(palette);
        // The shares are 10, 30 and 60 %. Scaled to the largest, the bars of "folder" and "file"
        // take a sixth and a half of the column, which leaves bare row to the right of their edges
        // to compare with.
        Show({{"folder/", 10}, {"file", 30}, {"largest", 60}});  // two bars short of the end
        for (bool bSelected : {false, true}) {
            for (const char* pszRow : {"folder", "file"}) {
                // The mask names both bits in either pass, so that a state of 0 clears what the
                // previous pass or row has set.
                List().SetItemState(RowOf(pszRow), bSelected ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                                    LVIS_SELECTED | LVIS_FOCUSED);
                const QString strCase =
                    QStringLiteral("%1, selected %2").arg(pszRow).arg(bSelected);
                const QImage image = Paint();
                const int nRow = RowOf(pszRow);
                const QRect label = RowRect(nRow, LVIR_LABEL);
                // Three pixels short of the name column's right end, far from the short names, the
                // row shows its plain fill. The comparison below proves that the sample is the
                // palette's colour and not text.
                const QColor fill = image.pixelColor(label.left() + List().GetColumnWidth(0) - 3,
                                                     label.center().y());
                QCOMPARE(fill.rgb(),
                         palette.color(bSelected ? QPalette::Highlight : QPalette::Base).rgb());
                int nLeft = label.left();
                for (int nColumn = 0; nColumn < 3; ++nColumn) {
                    const QRect cell(nLeft, label.top(), List().GetColumnWidth(nColumn),
                                     label.height());
                    // The cell has its rectangle already, so nLeft can move on to the next column
                    // here. The checks below must use cell and not nLeft.
                    nLeft += cell.width();
                    // Inside the focus rectangle's dots, which are no text.
                    const QColor ink = MostContrasting(image, cell.adjusted(1, 1, 0, -1), fill);
                    QVERIFY2(CContrast::Ratio(ink, fill) >= 4.5,
                             qPrintable(strCase + ": " + ink.name() + " on " + fill.name()));
                    // Blue is judged by its lead over the other channels, not by an exact value,
                    // because a file's colour may differ between themes and on the highlight to
                    // stay readable. Black, white and grey have no such lead.
                    const bool bBlue = ink.blue() > ink.red() + 40 && ink.blue() > ink.green() + 40;
                    QVERIFY2(bBlue == (pszRow == QStringLiteral("file")),
                             qPrintable(strCase + ": " + ink.name()));
                    if (light && !bSelected) {
                        // Smoothing may leave even the core a shade off the pen.
                        const QColor pen =
                            pszRow == QStringLiteral("file") ? QColor(0, 0, 255) : QColor(0, 0, 0);
                        QVERIFY2(std::abs(ink.red() - pen.red()) <= 12 &&
                                     std::abs(ink.green() - pen.green()) <= 12 &&
                                     std::abs(ink.blue() - pen.blue()) <= 12,
                                 qPrintable(strCase + ": " + ink.name()));
                        // Looks at all pixels of the cell, not just the core: no black may show in
                        // a file's texts and no blue in a folder's. It is limited to the light,
                        // unselected rows, where the two pens are known exactly.
                        QCOMPARE(CountPixelsWhere(image, cell,
                                                  pszRow == QStringLiteral("file") ? IsNearlyBlack
                                                                                   : IsNearlyBlue),
                                 0);
                    }
                }
                // The bar's right edge stands out from the row beside it.
                const int nRight = BarEdge(image, nRow);
                // Also catches the -1 that BarEdge() returns when the row has no yellow at all.
                QVERIFY(nRight > GraphLeft(nRow));
                const QColor edge = image.pixelColor(nRight, label.center().y());
                // The fill must begin right after the edge pixel. Together with the yellow
                // expected just before it, this pins the outline to one pixel.
                QCOMPARE(image.pixelColor(nRight + 1, label.center().y()), fill);
                QVERIFY2(CContrast::Ratio(edge, fill) >= 3.0,
                         qPrintable(strCase + ": " + edge.name() + " on " + fill.name()));
                QCOMPARE(image.pixelColor(nRight - 1, label.center().y()), kYellow);
                // On the light palette the edges are the palette's own colours. In the other cases
                // the outline only has to reach the contrast checked above.
                if (light && !bSelected) {
                    QCOMPARE(edge.rgb(), palette.color(QPalette::Shadow).rgb());
                    QCOMPARE(image.pixelColor(GraphLeft(nRow), label.center().y()).rgb(),
                             palette.color(QPalette::Light).rgb());
                }
            }
        }
    }

    void headerClicksSortAndAnUpdateResetsTheOrder() {
        // Listing order is the file system's; equal sizes must keep the order they had.
        Show({{"b", 20}, {"a", 10}, {"C", 20}, {"d", 5}});
        // Read before the first click, while the rows still stand in the order of the scan.
        const QStringList scanOrder = RowNames();
        View()->OnColumnClick(1);
        QStringList bytesAscending = RowNames();
        QCOMPARE(bytesAscending.mid(0, 2), (QStringList{"d", "a"}));
        // "b" and "C" both have 20 bytes. Whichever the scan listed first must stay first when
        // sorted by size, so the expected pair is worked out from scanOrder.
        const QStringList equalBefore = {
            scanOrder.indexOf("b") < scanOrder.indexOf("C") ? "b" : "C",
            scanOrder.indexOf("b") < scanOrder.indexOf("C") ? "C" : "b"};
        QCOMPARE(bytesAscending.mid(2, 2), equalBefore);
        // A second click on the same column turns the direction. Merely reversing the ascending
        // list would also swap "b" and "C", which the next check would notice.
        View()->OnColumnClick(1);
        QCOMPARE(RowNames().mid(0, 2), equalBefore);  // largest first, still in the same order
        QCOMPARE(RowNames().mid(2, 2), (QStringList{"a", "d"}));
        View()->OnColumnClick(2);  // another bytes column: ascending again
        QCOMPARE(RowNames().mid(0, 2), (QStringList{"d", "a"}));
        View()->OnColumnClick(0);
        QCOMPARE(RowNames(), (QStringList{"C", "a", "b", "d"}));  // byte order: upper case first
        View()->OnColumnClick(0);
        QCOMPARE(RowNames(), (QStringList{"d", "b", "a", "C"}));

        // An update drops the sorting altogether: the rows return to the order of the scan, the
        // key is kNone and the direction ascending. The last sort was descending, so the click on
        // column 0 further down shows that nothing of it is left.
        Document()->UpdateAllViews(nullptr);
        QStringList reversedScan = scanOrder;
        QCOMPARE(RowNames(), reversedScan);
        QVERIFY(View()->GetRowOrder().IsAscending());
        QCOMPARE(View()->GetRowOrder().GetKey(), CRowOrder::EKey::kNone);
        View()->OnColumnClick(0);
        QCOMPARE(RowNames(), (QStringList{"C", "a", "b", "d"}));  // ascending after the update
    }

    void theHeaderShowsTheSortArrow() {
        Show({{"a", 10}, {"b", 20}});
        const QHeaderView& header = *List().header();
        QVERIFY(!header.isSortIndicatorShown());
        // Reads the header anew on each call, so the same lambda serves after every click.
        const auto arrow = [&] {
            return std::pair(header.sortIndicatorSection(), header.sortIndicatorOrder());
        };
        // The header's viewport is what receives mouse events. The point lies five pixels inside
        // section 1, given in the viewport's coordinates.
        QTest::mouseClick(List().header()->viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(1) + 5, 5));
        QVERIFY(header.isSortIndicatorShown());
        QCOMPARE(arrow(), std::pair(1, Qt::AscendingOrder));
        QTest::mouseClick(List().header()->viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(1) + 5, 5));
        QCOMPARE(arrow(), std::pair(1, Qt::DescendingOrder));
        QCOMPARE(RowNames(), (QStringList{"b", "a"}));
        // Here the view is called directly, without a click on the header. The arrow moves all the
        // same, so it follows the sort order and not the mouse.
        View()->OnColumnClick(0);
        QCOMPARE(arrow(), std::pair(0, Qt::AscendingOrder));
        Document()->UpdateAllViews(nullptr);  // the order is the scan's again: no arrow
        QVERIFY(!header.isSortIndicatorShown());
    }

    void theItemMenuFollowsTheRowAndActsOnTheLastClick() {
        Show({{"folder/", 10}, {"file", 20}});
        const QPoint folder = RowRect(RowOf("folder")).center();
        const QPoint file = RowRect(RowOf("file")).center();

        // Each pair holds an item's text and whether it is enabled. For a folder, editing and
        // printing are greyed; for a file everything can be chosen.
        View()->OnRButtonDown(folder);
        const std::vector<std::pair<QString, bool>> folderItems = {
            {"開く(&O)", true},  {"編集(&E)", false},      {"エクスプローラ(&X)", true},
            {"印刷(&P)", false}, {"プロパティ(&R)", true}, {"ゴミ箱に移動(&D)", true}};
        QCOMPARE(m_dialogs.m_menuItems, folderItems);
        View()->OnRButtonDown(file);
        const std::vector<std::pair<QString, bool>> fileItems = {
            {"開く(&O)", true}, {"編集(&E)", true},       {"エクスプローラ(&X)", true},
            {"印刷(&P)", true}, {"プロパティ(&R)", true}, {"ゴミ箱に移動(&D)", true}};
        QCOMPARE(m_dialogs.m_menuItems, fileItems);
        QCOMPARE(m_dialogs.m_nMenusShown, 2);
        // 40 pixels below the last row lies empty space. The count of menus staying at 2 shows
        // that none was opened there.
        View()->OnRButtonDown(QPoint(5, RowRect(List().GetItemCount() - 1).bottom() + 40));
        QCOMPARE(m_dialogs.m_nMenusShown, 2);  // below the last row: no menu

        // Left click on the file, then choose Open on the folder's menu: the folder opens.
        View()->OnLButtonDown(file);
        // The left click makes the file the target of the item commands. The right click that
        // follows must change the target to the folder before the chosen command runs, or the file
        // would be opened instead.
        QCOMPARE(View()->GetItemCommands()->GetEntryPath(),
                 m_pTree->filePath("file").toStdString());
        m_dialogs.m_nChooseID = ID_ITEM_OPEN;
        View()->OnRButtonDown(folder);
        QCOMPARE(Document()->GetFolder(), m_pTree->filePath("folder").toStdString());
        QCOMPARE(RowNames(), QStringList{"inner"});
    }

    void doubleClickEntersAFolderAndUpComesBack() {
        Show({{"folder/", 10}, {"file", 20}});
        const QStringList before = RowNames();
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {},
                           RowRect(RowOf("folder")).center());
        // Entering the folder changes the document's folder. Going up scans the parent again, and
        // as nothing on disk has changed, the rows come back in the same order as before.
        QCOMPARE(Document()->GetFolder(), m_pTree->filePath("folder").toStdString());
        QVERIFY(Frame()->GetAction(ID_GO_UP)->isEnabled());
        Frame()->RouteCommand(ID_GO_UP);
        QCOMPARE(RowNames(), before);
    }

    void aVerbOnAFileThatIsGoneShowsTheSystemsError() {
        Show({{"file", 20}});
        // The row is clicked while the file exists, and the file is removed afterwards. The
        // commands then act on the path they remember, which no longer leads anywhere.
        View()->OnLButtonDown(RowRect(RowOf("file")).center());
        QVERIFY(QFile::remove(m_pTree->filePath("file")));
        m_dialogs.m_nChooseID = 0;
        for (UINT nID : {ID_ITEM_OPEN, ID_ITEM_EDIT, ID_ITEM_PRINT}) {
            Frame()->RouteCommand(nID);
        }
        // The second line is the error number in eight digits; 2 is ENOENT, whose text follows.
        // Open, Edit and Print each give this message once, hence three equal entries.
        const QString strExpected =
            QString::fromUtf8("エラーです\r\n00000002\r\nNo such file or directory");
        QCOMPARE(m_dialogs.m_messages, (QStringList{strExpected, strExpected, strExpected}));
    }

    void enterOpensTheFocusedRowAsADoubleClickDoes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // Enter on the keypad arrives with KeypadModifier set. A handler that accepts the key only
        // with no modifier at all would pass the first row and fail this one.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void enterOpensTheFocusedRowAsADoubleClickDoes() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Show({{"folder/", 10}, {"file", 20}});
        CFakeLauncher launcher;
        FocusRow(RowOf("file"));
        QTest::keyClick(&List(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(launcher.m_started,
                 (std::vector<std::vector<std::string>>{{"xdg-open", Path("file")}}));
        // Opening a file hands it to xdg-open and must leave the shown folder as it was. The tree
        // can thus be used on for the second half, which enters the folder.
        QCOMPARE(Document()->GetFolder(), m_pTree->path().toStdString());
        FocusRow(RowOf("folder"));
        QTest::keyClick(&List(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Document()->GetFolder(), Path("folder"));
        QCOMPARE(RowNames(), QStringList{"inner"});
        // Still one start, the file's: a folder is shown in the list itself and no program is
        // launched for it.
        QCOMPARE(launcher.m_started.size(), std::size_t(1));
        QVERIFY(m_dialogs.m_messages.isEmpty());
    }

    // The folder left is listed last, far below the first screen of rows.
    void upKeysGoUpAndFocusTheFolderLeft_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Backspace") << QKeySequence(Qt::Key_Backspace);
        QTest::newRow("Alt+Up") << QKeySequence(Qt::ALT | Qt::Key_Up);
        QTest::newRow("Ctrl+U") << QKeySequence(Qt::CTRL | Qt::Key_U);
    }
    void upKeysGoUpAndFocusTheFolderLeft() {
        QFETCH(QKeySequence, keys);
        // Only the window is wanted here; the files come from the listing in memory.
        Show({});
        CFakeFolderListing& listing = Listing();
        listing.AddFile("/top/left/inner", 5);
        for (int i = 0; i < 300; ++i) {
            listing.AddFile(QStringLiteral("/top/f%1").arg(i).toStdString(), 1);
        }
        // Starts inside "left", so that the key has a folder to leave and to focus afterwards.
        Rescan("/top/left");
        QCOMPARE(RowNames(), QStringList{"inner"});

        QTest::keySequence(&List(), keys);
        QCOMPARE(Document()->GetFolder(), std::string("/top"));
        const int nLeft = RowOf("left");
        // The 300 files take rows 0 to 299, which puts the folder on row 300. Finding it in view
        // proves that the list was scrolled there and not just focused.
        QCOMPARE(nLeft, 300);
        QCOMPARE(List().GetNextItem(-1, LVNI_FOCUSED), nLeft);
        QCOMPARE(List().GetNextItem(-1, LVNI_SELECTED), nLeft);
        QVERIFY(IsShown(nLeft));
        // Enter goes back in: the keyboard alone walks the tree.
        QTest::keyClick(&List(), Qt::Key_Return);
        QCOMPARE(Document()->GetFolder(), std::string("/top/left"));
        // This time the command is sent without a key, and the folder left is focused again. The
        // behaviour belongs to going up, not to the shortcut.
        Frame()->RouteCommand(ID_GO_UP);
        QCOMPARE(List().GetNextItem(-1, LVNI_FOCUSED), nLeft);
    }

    void theMenuKeyAndShiftF10OpenTheFocusedRowsMenu_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("menuKey");  // else Shift+F10
        for (const char* pszRow : {"folder", "file"}) {
            QTest::addRow("%s, Menu key", pszRow) << QString(pszRow) << true;
            QTest::addRow("%s, Shift+F10", pszRow) << QString(pszRow) << false;
        }
    }
    void theMenuKeyAndShiftF10OpenTheFocusedRowsMenu() {
        QFETCH(QString, row);
        QFETCH(bool, menuKey);
        Show({{"folder/", 10}, {"file", 20}});
        CFakeLauncher launcher;
        // Must come before FocusRow(): with no focused row the key has nothing to open a menu for.
        QTest::keyClick(&List(), Qt::Key_F10, Qt::ShiftModifier);  // nothing focused yet
        QCOMPARE(m_dialogs.m_nMenusShown, 0);
        const int nRow = RowOf(row);
        FocusRow(nRow);
        // Set before the key is sent, since the menu is answered while the event is being handled.
        m_dialogs.m_nChooseID = ID_ITEM_OPEN;
        if (menuKey) {
            // What the window system sends for the Menu key.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            // sendEvent() returns only after the event is handled, so the menu count can be
            // checked at once.
            QApplication::sendEvent(&List(), &event);
        } else {
            QTest::keyClick(&List(), Qt::Key_F10, Qt::ShiftModifier);
        }
        QCOMPARE(m_dialogs.m_nMenusShown, 1);
        const bool bFolder = row == "folder";
        // Item 1 is Edit, which is enabled for a file and greyed for a folder. This shows that the
        // menu was built for the focused row.
        QCOMPARE(m_dialogs.m_menuItems[1], (std::pair<QString, bool>("編集(&E)", !bFolder)));
        // A file is shown selected in its folder.
        QCOMPARE(m_dialogs.m_menuItems[2], (std::pair<QString, bool>("エクスプローラ(&X)", true)));
        // At the row, below the name.
        const QRect rowOnScreen(List().viewport()->mapToGlobal(RowRect(nRow).topLeft()),
                                RowRect(nRow).size() + QSize(0, 1));
        // The menu's position is in screen coordinates, hence mapToGlobal(). The rectangle is one
        // pixel taller than the row, so that a menu opening exactly at the row's lower border
        // still counts as being at the row.
        QVERIFY(rowOnScreen.contains(m_dialogs.m_menuPosition));
        // Open acted on the focused row.
        if (bFolder) {
            QCOMPARE(Document()->GetFolder(), Path("folder"));
        } else {
            QCOMPARE(launcher.m_started,
                     (std::vector<std::vector<std::string>>{{"xdg-open", Path("file")}}));
        }
    }

    void aRightClickSelectsTheRowBeforeItsMenuShows() {
        Show({{"folder/", 10}, {"file", 20}, {"other", 5}});
        // Another row has the focus and selection first, so that the right click really has to
        // move them.
        FocusRow(RowOf("other"));
        // GetNextItem() gives -1 when there is no such row. Starting from -2 tells that apart from
        // a callback that never ran.
        int nSelected = -2;
        int nFocused = -2;
        // The state is recorded at the moment the menu shows. Read after the click, it would not
        // tell whether the row was selected before the menu or after it.
        m_dialogs.m_onMenu = [&] {
            nSelected = List().GetNextItem(-1, LVNI_SELECTED);
            nFocused = List().GetNextItem(-1, LVNI_FOCUSED);
        };
        QTest::mouseClick(List().viewport(), Qt::RightButton, {}, RowRect(RowOf("file")).center());
        QCOMPARE(m_dialogs.m_nMenusShown, 1);
        QCOMPARE(nSelected, RowOf("file"));
        QCOMPARE(nFocused, RowOf("file"));
    }

    void tabReachesTheList() {
        Show({{"file", 20}});
        Frame()->GetToolBar().setFocus();
        List().clearFocus();
        // Each Tab goes to the widget that has the focus at that moment, as it moves with every
        // press, or to the frame if none has it. The limit of ten ends the loop should the list
        // never be reached.
        for (int i = 0; i < 10 && !List().hasFocus(); ++i) {
            QWidget* pFocus = QApplication::focusWidget();
            QTest::keyClick(pFocus ? pFocus : static_cast<QWidget*>(Frame()), Qt::Key_Tab);
        }
        QVERIFY(List().hasFocus());
    }

    // The largest figures there are: 2 x (2^64 - 1) has 20 digits.
    void figuresAndSharesAreDrawnWholeAtTheDefaultFont() {
        Show({});
        CFakeFolderListing& listing = Listing();
        listing.AddFile("/big/all/a", UINT64_MAX);
        listing.AddFile("/big/all/b", UINT64_MAX);
        listing.AddFile("/big/empty", 0);
        // The sum of the two files, 36,893,488,147,419,103,230, does not fit in 64 bits; wrapped
        // around it would show a different figure. The empty file adds a row but no bytes, so
        // "all" keeps 100.0 %, the widest share.
        Rescan("/big");
        const int nRow = RowOf("all");
        QCOMPARE(List().GetItemText(nRow, 1), QStringLiteral("36,893,488,147,419,103,230"));
        QCOMPARE(List().GetItemText(nRow, 2), QStringLiteral("100.0 %"));

        const QImage image = Paint();
        const QRect row = RowRect(nRow);
        int nLeft = row.left() + List().GetColumnWidth(0);
        for (int nColumn : {1, 2}) {
            const QString strText = List().GetItemText(nRow, nColumn);
            const int cxColumn = List().GetColumnWidth(nColumn);
            // The 12 pixels are a margin of 6 on each side, the same 6 that the checks of the
            // first and last glyph use below.
            QVERIFY(cxColumn >= QFontMetrics(List().font()).horizontalAdvance(strText) + 12);
            // Every glyph of the text, and nothing else, within the column's margins.
            const QList<std::pair<int, int>> cell =
                InkRuns(image, QRect(nLeft, row.top(), cxColumn, row.height()));
            const QList<std::pair<int, int>> whole = InkRunsOf(strText, List().font());
            // Equal numbers of runs mean that no glyph was cut away, replaced by an ellipsis or
            // joined by something from the next column.
            QCOMPARE(cell.size(), whole.size());
            QVERIFY(cell.first().first >= nLeft + 6);
            QVERIFY(cell.last().second < nLeft + cxColumn - 6);
            // Compares the extent from the first glyph to the last, independent of where the text
            // stands in the cell. One pixel is allowed for rounding, as the two are drawn at
            // different positions.
            QVERIFY(std::abs((cell.last().second - cell.first().first) -
                             (whole.last().second - whole.first().first)) <= 1);
            nLeft += cxColumn;
        }

        // On paper too, though the printer's font is larger beside the columns than the
        // screen's: whole, and clear of the next column's text.
        QTemporaryDir output;
        // The answer for printing has to be in place before Ctrl+P is sent. The file is read
        // directly after the key, so printing must be finished by then.
        m_dialogs.m_strPrintFile = output.filePath("big.pdf");
        QTest::keyClick(Frame(), Qt::Key_P, Qt::ControlModifier);
        const QString strPrinted = PdfText(m_dialogs.m_strPrintFile, {"-layout"});
        // The pattern asks for white space between name, figure and share, so a cut figure or
        // columns that run together do not match.
        QVERIFY2(strPrinted.contains(QRegularExpression(
                     QStringLiteral("\\ball\\s+36,893,488,147,419,103,230\\s+100\\.0 %"))),
                 qPrintable(strPrinted));
    }

    void theNameColumnTakesTheRoomTheOthersLeave() {
        Show({{"file", 20}});
        // Measures anew on each call, so the same lambda gives the widths before and after every
        // change.
        const auto widths = [] {
            QList<int> list;
            for (int nColumn = 0; nColumn < 4; ++nColumn) {
                list << List().GetColumnWidth(nColumn);
            }
            return list;
        };
        const QList<int> before = widths();
        const int cxViewport = List().viewport()->width();
        QCOMPARE(before[0] + before[1] + before[2] + before[3], cxViewport);
        Frame()->resize(Frame()->width() + 200, Frame()->height());
        // The new size reaches the list through the event loop, so the check is repeated until it
        // holds. Only then can the widths be compared.
        QTRY_COMPARE(List().viewport()->width(), cxViewport + 200);
        QCOMPARE(widths(), (QList<int>{before[0] + 200, before[1], before[2], before[3]}));
        // A wider column takes its room from the Name column...
        List().header()->resizeSection(3, before[3] + 50);
        QCOMPARE(widths(), (QList<int>{before[0] + 150, before[1], before[2], before[3] + 50}));
        // ...which in a narrow window gives way below its own width, 250 at first, so that
        // the figures stay in sight.
        Frame()->resize(400, Frame()->height());
        QTRY_VERIFY(List().viewport()->width() < 400);
        QVERIFY(List().GetColumnWidth(0) < 250);
        // The view lays out its scroll bars on a timer of its own.
        QTRY_COMPARE(List().horizontalScrollBar()->maximum(), 0);
    }

    void figureColumnsKeepRoomForTheirTexts() {
        Show({{"file", 1234567}});
        const QFontMetrics metrics(List().font());
        // Five pixels is less than either text needs. The file is alone in the list, so its figure
        // and the share of 100.0 % are the texts that set the least width.
        List().header()->resizeSection(1, 5);
        List().header()->resizeSection(2, 5);
        QVERIFY(List().GetColumnWidth(1) >= metrics.horizontalAdvance("1,234,567") + 12);
        QVERIFY(List().GetColumnWidth(2) >= metrics.horizontalAdvance("100.0 %") + 12);
        QVERIFY(List().GetColumnWidth(1) < 120 + 40);  // what it needs, not more
    }

    void aDividerDoubleClickFitsTheColumnAndEveryRowTipShowsItsPath() {
        const QString strLong =
            QStringLiteral("a name long enough to be cut short in the column ") +
            QString(60, QLatin1Char('x'));
        Show({{strLong, 10}, {"short", 20}});
        // Narrows the window so that the Name column is too small for the long name. The tip has
        // to give the path while the name is cut and also after the column has been fitted.
        Frame()->resize(400, Frame()->height());
        QTRY_VERIFY(List().viewport()->width() < 400);
        const QAbstractItemModel& model = *List().model();
        const QModelIndex cut = model.index(RowOf(strLong), 0);
        // Only the first line of the tip is the path; further lines may follow, such as the note
        // on folders that could not be read.
        QCOMPARE(cut.data(Qt::ToolTipRole).toString().section('\n', 0, 0),
                 m_pTree->filePath(strLong));
        QCOMPARE(
            model.index(RowOf("short"), 0).data(Qt::ToolTipRole).toString().section('\n', 0, 0),
            m_pTree->filePath("short"));
        QVERIFY(!model.index(RowOf(strLong), 1).data(Qt::ToolTipRole).isValid());

        // Emitting the header's signal does what a double click on the divider does, without
        // having to hit the divider with the mouse.
        emit List().header()->sectionHandleDoubleClicked(0);
        QCOMPARE(List().GetColumnWidth(0),
                 QFontMetrics(List().font()).horizontalAdvance(strLong) + 4);
        QCOMPARE(cut.data(Qt::ToolTipRole).toString().section('\n', 0, 0),
                 m_pTree->filePath(strLong));  // whole now, and still there
        // Made too wide on purpose: fitting must also shrink a column, yet not below the room that
        // the figure and its margins need.
        List().header()->resizeSection(1, 300);
        emit List().header()->sectionHandleDoubleClicked(1);
        QVERIFY(List().GetColumnWidth(1) < 300);
        QVERIFY(List().GetColumnWidth(1) >=
                QFontMetrics(List().font()).horizontalAdvance("20") + 12);
    }

    // A folder that cannot be read leaves its figure, and its parent's, short: marked rows.
    void rowsThatLackUnreadableFoldersAreMarkedAndSayWhy() {
        Show({{"closed/", 999},
              {"open/locked/", 888},
              {"open/visible", 5},
              {"fine/", 7},
              {"file", 20}});
        const std::string strTree = m_pTree->path().toStdString();
        ::chmod(strTree.c_str(), 0755);  // the scanning user must reach the tree
        {
            // The order matters. The folders are closed while the process still has its own
            // rights, and then "nobody" takes over. At the end of the block the objects go in
            // reverse, so root is back before the modes are restored.
            const CClosedFolders closed(
                {m_pTree->filePath("closed"), m_pTree->filePath("open/locked")});
            const CUnprivileged nobody;
            if (!nobody.ok()) {
                // QSKIP returns from the function, and the destructors still run on the way out:
                // the folders are opened again.
                QSKIP(
                    "Running as root without the right to scan as \"nobody\": "
                    "unreadable folders cannot be made");
            }
            // Only the scan runs with closed folders and reduced rights; the checks further down
            // read results already held in memory.
            Rescan(strTree);
        }
        // "closed", "open", "fine" and "file". The folder "open/locked" has no row of its own here
        // but marks its parent.
        QCOMPARE(RowNames().size(), 4);
        for (const char* pszMarked : {"closed", "open"}) {
            const int nRow = RowOf(QStringLiteral("⚠ ") + pszMarked);
            QVERIFY2(nRow >= 0, pszMarked);
            // The note ends the tip.
            QCOMPARE(
                List().model()->index(nRow, 0).data(Qt::ToolTipRole).toString().section('\n', -1),
                QStringLiteral("この中の 1 個のフォルダを読み取れませんでした。"
                               "その中身はこの数値に含まれていません。"));
        }
        // Read aloud, the row gives kind, name, size, share and the note. The share is 5 of 0 + 5
        // + 7 + 20 = 32 bytes, or 15.6 %; the 999 and 888 bytes in the closed folders are not part
        // of the total.
        QCOMPARE(
            List().model()->index(RowOf("⚠ open"), 0).data(Qt::AccessibleTextRole).toString(),
            QStringLiteral(
                "フォルダ open、5 バイト、15.6 % この中の 1 個のフォルダを読み取れませんでした。"
                "その中身はこの数値に含まれていません。"));
        QCOMPARE(List().GetItemText(RowOf("⚠ closed"), 1), QStringLiteral("0"));
        QCOMPARE(List().GetItemText(RowOf("⚠ open"), 1), QStringLiteral("5"));
        for (const char* pszWhole : {"fine", "file"}) {
            // A marked row has the sign in front of its name, so finding the plain name already
            // shows that the row is unmarked.
            QVERIFY2(RowOf(pszWhole) >= 0, pszWhole);
            QVERIFY(!List()
                         .model()
                         ->index(RowOf(pszWhole), 0)
                         .data(Qt::ToolTipRole)
                         .toString()
                         .contains(QStringLiteral("読み取れませんでした")));
        }
        // The two are "closed" and "open/locked". "open" itself could be read and is not counted,
        // though its row is marked.
        QCOMPARE(Frame()->GetStatusBar().GetPaneText(0),
                 QStringLiteral("2 個のフォルダを読み取れませんでした。"));
        QCOMPARE(Document()->GetResult().m_nUnreadableFolders, std::uint64_t(2));

        // The block above has ended, so the folders are open and the rights restored. A new scan
        // must clear the marks and bring the status bar back to its usual text.
        Rescan(strTree);  // readable again: nothing is marked
        QCOMPARE(RowOf("closed") >= 0 && RowOf("open") >= 0, true);
        QCOMPARE(Frame()->GetStatusBar().GetPaneText(0),
                 QStringLiteral("ヘルプを表示するには F1 キーを押してください。"));
    }

    // xdg-open or lp missing must not read as if the user's file were gone.
    void aMissingHelperIsNamedWithItsPackage() {
        Show({{"file", 20}});
        CFakeLauncher launcher;
        // Gives the error with which starting each program fails. ENOENT is also what a missing
        // file yields, so the code alone does not say which of the two is absent.
        launcher.m_errors = {{"xdg-open", ENOENT}, {"lp", ENOENT}};
        View()->OnLButtonDown(RowRect(RowOf("file")).center());
        for (UINT nID : {ID_ITEM_OPEN, ID_ITEM_EDIT, ID_ITEM_PRINT}) {
            Frame()->RouteCommand(nID);
        }
        // Open and Edit both go through xdg-open and only Print uses lp, so the first text is
        // expected twice and the second once.
        const QString strXdgOpen = QStringLiteral(
            "プログラム xdg-open が見つからないため、起動できませんでした。\n"
            "xdg-open は xdg-utils パッケージに入っています。インストールしてください。");
        const QString strLp = QStringLiteral(
            "プログラム lp が見つからないため、起動できませんでした。\n"
            "lp は cups-client パッケージに入っています。インストールしてください。");
        QCOMPARE(m_dialogs.m_messages, (QStringList{strXdgOpen, strXdgOpen, strLp}));
    }

    // Each page: the header labels over their columns, spaced as the window spaces them,
    // and a footer with the date and "page / pages".
    void printingWritesEveryRowWithItsBarToAPdf() {
        std::vector<std::pair<QString, qint64>> children;
        for (int i = 0; i < 150; ++i) {  // more rows than one page holds
            // Numbers are padded to three digits and sizes run from 1,000 to 1,149. Every name and
            // figure thus has a fixed form by which its words are recognised in the PDF further
            // down.
            children.emplace_back(QStringLiteral("file%1").arg(i, 3, 10, QLatin1Char('0')),
                                  1000 + i);
        }
        Show(children);
        QTemporaryDir output;
        m_dialogs.m_strPrintFile = output.filePath("list.pdf");
        // The date is taken before and after printing, and the footer may show either, so that a
        // run across midnight does not fail.
        const QDate before = QDate::currentDate();
        QTest::keyClick(Frame(), Qt::Key_P, Qt::ControlModifier);
        const QDate after = QDate::currentDate();
        QVERIFY(m_dialogs.m_messages.isEmpty());
        QFile pdf(m_dialogs.m_strPrintFile);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");

        QProcess render;
        // At 72 dots per inch a pixel is a point, as in pdftotext's boxes.
        render.start("pdftoppm",
                     {"-png", "-r", "72", m_dialogs.m_strPrintFile, output.filePath("page")});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        // entryList() sorts by name, so the first entry is the first page's image.
        const QStringList pages = QDir(output.path()).entryList({"page*.png"});
        QVERIFY(pages.size() >= 2);
        const QImage first(output.filePath(pages.first()));
        QVERIFY(CountPixels(first, first.rect(), kYellow) > 0);
        QVERIFY(CountPixelsWhere(first, first.rect(), IsNearlyBlue) > 0);

        // pdftotext ends each page with a form feed. Skipping empty parts drops the piece after
        // the last one, and the number of texts can be compared with the number of images.
        const QStringList texts = PdfText(m_dialogs.m_strPrintFile, {"-layout"})
                                      .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(texts.size(), pages.size());
        for (int nPage = 0; nPage < texts.size(); ++nPage) {
            QVERIFY2(texts[nPage].contains(before.toString(Qt::ISODate)) ||
                         texts[nPage].contains(after.toString(Qt::ISODate)),
                     qPrintable(texts[nPage].right(200)));
            // The word boundaries keep page 1 from being found inside a number such as "11 / 12".
            // Spaces around the slash may be present or not.
            QVERIFY2(texts[nPage].contains(QRegularExpression(
                         QStringLiteral("\\b%1\\s*/\\s*%2\\b").arg(nPage + 1).arg(texts.size()))),
                     qPrintable(texts[nPage].right(200)));
        }

        // The words of the first page with their boxes, in points.
        const QString strBoxes = PdfText(m_dialogs.m_strPrintFile, {"-bbox", "-f", "1", "-l", "1"});
        // A multimap, since a word such as "%" stands in every row and each of its boxes is to be
        // checked.
        QMultiMap<QString, QRectF> words;
        const QRegularExpression word(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                           "yMax=\"([\\d.]+)\">([^<]*)</word>"));
        for (const QRegularExpressionMatch& match : word.globalMatch(strBoxes)) {
            words.insert(
                match.captured(5),
                QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                       QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())));
        }
        // The header line is the one that holds "Name"; every label is a word of its own.
        QVERIFY(words.count("Name") == 1);
        const QRectF name = words.value("Name");
        // The same word may occur elsewhere on the page, so only a box whose centre is within 2
        // points of the height of "Name" is taken. If there is none, the rectangle stays null,
        // which is checked after the three calls.
        const auto label = [&](const QString& strLabel) {
            QRectF found;
            for (const QRectF& box : words.values(strLabel)) {
                if (std::abs(box.center().y() - name.center().y()) < 2.0) {
                    found = box;
                }
            }
            return found;
        };
        const QRectF bytes = label("Bytes");
        const QRectF share = label(QStringLiteral("ﾊﾟｰｾﾝﾄ"));
        const QRectF graph = label(QStringLiteral("ｸﾞﾗﾌ"));
        QVERIFY(!bytes.isNull() && !share.isNull() && !graph.isNull());
        // Each label sits where its column's texts sit: names at the left, figures and shares
        // at the right.
        const auto close = [](double d1, double d2) { return std::abs(d1 - d2) < 0.6; };
        int nChecked = 0;
        for (auto it = words.cbegin(); it != words.cend(); ++it) {
            const QRectF box = it.value();
            // The y axis points down, so a box that starts at or above the lower border of "Name"
            // is not part of the rows.
            if (box.top() <= name.bottom()) {
                continue;  // the title and the labels themselves
            }
            const QString& strWord = it.key();
            // Sorts words by their form: "file012" is a name, "1,012" a figure and a lone "%" the
            // end of a share. Anything else, such as the digits of a share or the footer, is
            // passed over.
            if (strWord.contains(QRegularExpression(QStringLiteral("^\\D+\\d{3}$")))) {
                QVERIFY2(close(box.left(), name.left()), qPrintable(strWord));
            } else if (strWord.contains(QRegularExpression(QStringLiteral("^1,\\d{3}$")))) {
                QVERIFY2(close(box.right(), bytes.right()), qPrintable(strWord));
            } else if (strWord == QStringLiteral("%")) {
                QVERIFY2(close(box.right(), share.right()), qPrintable(strWord));
            } else {
                continue;
            }
            ++nChecked;
        }
        // Three words are checked per row, so this demands about 40 rows on the first page.
        // Without it the loop would also pass if no word had matched.
        QVERIFY(nChecked >= 3 * 40);
        // The graph's label stands a margin inside the bar's column: 6 pixels of the window,
        // 4.5 points; between it and the share's label lie both columns' margins.
        const int y = static_cast<int>(name.bottom()) + 12;
        // Walks right along one line of pixels below the header to the first edge colour, which is
        // the left edge of a bar. If there is none, xBar ends at the image's width and the
        // distance check below fails.
        int xBar = 0;
        while (xBar < first.width() && first.pixelColor(xBar, y).rgb() != kDark.rgb() &&
               first.pixelColor(xBar, y).rgb() != kLight.rgb()) {
            ++xBar;
        }
        // At 96 pixels per inch the margin of 6 pixels is 6 x 72 / 96 = 4.5 points. The tolerance
        // covers xBar being a whole pixel, while the label's box has fractions.
        QVERIFY2(std::abs(graph.left() - xBar - 4.5) < 1.5,
                 qPrintable(QStringLiteral("%1 %2").arg(graph.left()).arg(xBar)));
        // Two margins of 4.5 points make 9 between the labels; asking for 8 leaves one point for
        // rounding.
        QVERIFY2(graph.left() - share.right() >= 8.0,
                 qPrintable(QStringLiteral("%1 %2").arg(share.right()).arg(graph.left())));
    }
};

QTEST_MAIN(BraskViewTest)
#include "braskview_test.moc"
