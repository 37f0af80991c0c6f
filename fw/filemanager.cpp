// SPDX-License-Identifier: MIT
#include "fw/filemanager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>

bool CFileManager::ShowItem(const std::string& strPath, std::function<void()> onNoAnswer) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // No startup notification id: the file manager raises its window as it sees fit.
    call << QStringList{FileUri(strPath)} << QString();
    // The answer may take a while when the bus has to start the file manager first; the
    // window goes on meanwhile.
    auto* pWatcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs));
    QObject::connect(pWatcher, &QDBusPendingCallWatcher::finished, pWatcher,
                     [onNoAnswer = std::move(onNoAnswer)](QDBusPendingCallWatcher* pCall) {
                         pCall->deleteLater();
                         if (pCall->isError() && onNoAnswer) {
                             onNoAnswer();
                         }
                     });
    return true;
}

QString CFileManager::FileUri(const std::string& strPath) {
    return QStringLiteral("file://") +
           QString::fromLatin1(QByteArray::fromStdString(strPath).toPercentEncoding("/"));
}
