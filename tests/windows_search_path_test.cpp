// The folders of PATH that the search for the Windows client library looks in: only
// the fully qualified ones. Every entry that names a folder by the current one, by a
// drive's current folder or by the current drive's root is passed over, as is
// anything that is no folder at all; quoted and padded entries count once unwrapped.

#include "ibx/WindowsSearchPath.h"

#include <QTest>

class WindowsSearchPathTest : public QObject {
    Q_OBJECT

private slots:
    void takesOnlyFullyQualifiedFolders_data();
    void takesOnlyFullyQualifiedFolders();
};

void WindowsSearchPathTest::takesOnlyFullyQualifiedFolders_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("drive folders, either slash")
        << QString(R"(C:\Firebird;d:/clients/fb3;Z:\)") << QStringList{R"(C:\Firebird)", "d:/clients/fb3", R"(Z:\)"};
    QTest::newRow("UNC and device paths")
        << QString(R"(\\server\share;\\server\share\fb;//server/share/fb;\\?\C:\fb)")
        << QStringList{R"(\\server\share)", R"(\\server\share\fb)", "//server/share/fb", R"(\\?\C:\fb)"};
    QTest::newRow("the current folder") << QString(R"(.;.\;..;.\bin)") << QStringList{};
    QTest::newRow("relative folders") << QString(R"(bin;lib\fb;fb3/)") << QStringList{};
    QTest::newRow("a drive's current folder") << QString(R"(Z:.;Z:sub;Z:;Z:..\fb;C:bin\x)") << QStringList{};
    QTest::newRow("the current drive's root") << QString(R"(\sub;/sub;\)") << QStringList{};
    QTest::newRow("UNC without a share") << QString(R"(\\server;\\server\;\\;\\\share)") << QStringList{};
    QTest::newRow("no drive letter") << QString(R"(1:\fb;:\fb;é:\fb)") << QStringList{};
    QTest::newRow("quotes and blanks around an entry") << QString(R"("C:\Program Files\Firebird"; C:\fb ;" .";"Z:sub")")
                                                       << QStringList{R"(C:\Program Files\Firebird)", R"(C:\fb)"};
    QTest::newRow("the fully qualified ones among the others, in order")
        << QString(R"(Z:.;C:\a;;Z:sub;\sub;.;\\srv\sh\b;C:\a)") << QStringList{R"(C:\a)", R"(\\srv\sh\b)", R"(C:\a)"};
    QTest::newRow("empty") << QString() << QStringList{};
}

void WindowsSearchPathTest::takesOnlyFullyQualifiedFolders()
{
    QFETCH(QString, path);
    QFETCH(QStringList, folders);
    QCOMPARE(ibx::WindowsSearchPath::fullyQualifiedFolders(path), folders);
}

QTEST_GUILESS_MAIN(WindowsSearchPathTest)
#include "windows_search_path_test.moc"
