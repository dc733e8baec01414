// SPDX-License-Identifier: MIT
// The whole job with every stage free: the same libraries loaded as ostrel-cli, the page read whole, and files of
// the given sizes written beside their names and renamed into place, as the job writes its two files. Its time is
// how fast the job could be on this machine; bench/compare.sh sets it beside the job's.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::cerr << "usage: ostrel-limit PAGE_FILE OUT_DIR [FILE_NAME SIZE]...\n";
        return 2;
    }
    QFile page(QString::fromLocal8Bit(argv[1]));
    if (!page.open(QIODevice::ReadOnly) || page.readAll().isEmpty()) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    for (int i = 3; i + 1 < argc; i += 2) {
        const QString target = QString::fromLocal8Bit(argv[2]) + u'/' + QString::fromLocal8Bit(argv[i]);
        const QByteArray bytes(std::stoll(argv[i + 1]), 'x');
        QFile file(target + QStringLiteral(".tmp"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            std::cerr << "cannot write " << argv[i] << "\n";
            return 1;
        }
        file.close();
        QFile::remove(target);
        if (!file.rename(target))
            return 1;
    }
    return 0;
}
