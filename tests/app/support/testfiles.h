// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Files for the application's tests to scan, their folders made as needed.

// Writes nBytes of 'x' to strPath, so that the file also takes its size on the disk.
inline void WriteFile(const QString& strPath, qint64 nBytes) {
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(nBytes, 'x')) == nBytes);
}

// Writes text to strPath as it stands.
inline void WriteText(const QString& strPath, const QByteArray& text) {
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(text) == text.size());
}

// Makes strPath nBytes long without writing them: one hole, next to nothing on the disk.
inline void WriteSparseFile(const QString& strPath, qint64 nBytes) {
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(nBytes));
}
