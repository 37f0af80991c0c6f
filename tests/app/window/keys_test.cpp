// SPDX-License-Identifier: MIT
// The keys, read from the menus and the accelerator table as they are written, so that an item
// or a key added later cannot clash unseen: every key gives one command, the items of a menu
// have access keys of their own, a key a menu shows is the key that gives its command, and the
// window holds each key on one action only.
#include <QAction>
#include <QKeySequence>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

#include "app/support/appharness.h"
#include "app/support/fakedialogs.h"
#include "app/support/testfiles.h"
#include "res/menus.h"

namespace {

QString KeyText(const char* pszKey) {
    return QKeySequence(QString::fromLatin1(pszKey)).toString(QKeySequence::PortableText);
}

// The access key of a menu text, case-folded, or a null QChar; "&&" is a plain "&".
QChar AccessKey(const QString& strText) {
    for (qsizetype i = 0; i + 1 < strText.size(); ++i) {
        if (strText[i] == QLatin1Char('&')) {
            if (strText[i + 1] != QLatin1Char('&')) {
                return strText[i + 1].toUpper();
            }
            ++i;
        }
    }
    return {};
}

// Each menu's faults, then those of its sub-menus: a shared access key, or an item without
// one. The recent files' place holder is replaced by numbered items when there are any.
void AccessKeyFaults(const QString& strMenu, const std::vector<CMenuItemDef>& items,
                     QStringList& faults) {
    std::map<QChar, QString> taken;
    for (const CMenuItemDef& item : items) {
        if (item.IsSeparator() || item.m_nID == ID_FILE_MRU_FILE1) {
            continue;
        }
        const QString strText = QString::fromUtf8(item.m_pszText);
        const QChar key = AccessKey(strText);
        if (key.isNull()) {
            faults << strMenu + QStringLiteral(": no access key: ") + strText;
        } else if (!taken.emplace(key, strText).second) {
            faults << strMenu + QStringLiteral(": ") + key + QStringLiteral(" in ") + taken[key] +
                          QStringLiteral(" and ") + strText;
        }
        if (!item.m_items.empty()) {
            AccessKeyFaults(strText, item.m_items, faults);
        }
    }
}

// Every item that shows a key after its tab, with its command.
void ShownKeys(const std::vector<CMenuItemDef>& items,
               std::vector<std::pair<QString, UINT>>& shown) {
    for (const CMenuItemDef& item : items) {
        if (item.IsSeparator()) {
            continue;
        }
        const QString strText = QString::fromUtf8(item.m_pszText);
        const qsizetype nTab = strText.indexOf(QLatin1Char('\t'));
        if (nTab >= 0) {
            shown.emplace_back(
                QKeySequence(strText.mid(nTab + 1)).toString(QKeySequence::PortableText),
                item.m_nID);
        }
        ShownKeys(item.m_items, shown);
    }
}

}  // namespace

class KeysTest : public QObject, private CAppHarness {
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_tree;
    CFakeDialogs m_dialogs;

private slots:
    void initTestCase() {
        Isolate(m_settings.path(), m_dialogs);
        WriteFile(m_tree.filePath(QStringLiteral("a.txt")), 10);
    }

    void everyKeyIsOneCommand() {
        std::map<QString, UINT> commands;
        QStringList faults;
        for (const CAcceleratorDef& accelerator : LoadAccelerators()) {
            const QString strKey = KeyText(accelerator.m_pszKey);
            QVERIFY2(!QKeySequence(strKey).isEmpty(), accelerator.m_pszKey);
            if (!commands.emplace(strKey, accelerator.m_nID).second) {
                faults << strKey;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char(' '))));
    }

    // The menu bar, each of its menus and their sub-menus, and the item menu.
    void theItemsOfAMenuHaveAccessKeysOfTheirOwn() {
        QStringList faults;
        AccessKeyFaults(QStringLiteral("menu bar"), LoadMenuResource(IDR_MAINFRAME), faults);
        AccessKeyFaults(QStringLiteral("item menu"), LoadMenuResource(IDR_POPUP_ITEM).at(0).m_items,
                        faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void aKeyAMenuShowsGivesThatItemsCommand() {
        std::vector<std::pair<QString, UINT>> shown;
        ShownKeys(LoadMenuResource(IDR_MAINFRAME), shown);
        ShownKeys(LoadMenuResource(IDR_POPUP_ITEM), shown);
        QVERIFY(!shown.empty());
        std::map<QString, UINT> commands;
        for (const CAcceleratorDef& accelerator : LoadAccelerators()) {
            commands.emplace(KeyText(accelerator.m_pszKey), accelerator.m_nID);
        }
        for (const auto& [strKey, nID] : shown) {
            const auto it = commands.find(strKey);
            QVERIFY2(it != commands.end(), qPrintable(strKey + QStringLiteral(" is not bound")));
            QVERIFY2(it->second == nID, qPrintable(strKey + QStringLiteral(" gives another")));
        }
    }

    // In the window: each key of the table is on its command's action, and no key is on two
    // actions (Qt would then give neither).
    void theWindowHoldsEachKeyOnItsCommandAlone() {
        ShowWindow(m_tree.path());
        for (const CAcceleratorDef& accelerator : LoadAccelerators()) {
            QVERIFY2(Frame()
                         ->GetAction(accelerator.m_nID)
                         ->shortcuts()
                         .contains(QKeySequence(QString::fromLatin1(accelerator.m_pszKey))),
                     accelerator.m_pszKey);
        }
        std::map<QString, QAction*> holders;
        QStringList faults;
        for (QAction* pAction : Frame()->findChildren<QAction*>()) {
            for (const QKeySequence& key : pAction->shortcuts()) {
                const QString strKey = key.toString(QKeySequence::PortableText);
                if (!holders.emplace(strKey, pAction).second && holders[strKey] != pAction) {
                    faults << strKey;
                }
            }
        }
        QVERIFY2(!holders.empty(), "the window holds no keys");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char(' '))));
    }
    void cleanup() { theApp.ExitInstance(); }
};

QTEST_MAIN(KeysTest)
#include "keys_test.moc"
