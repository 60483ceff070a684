#include "state/ipfs_file_notifier.h"

#include <QTest>

using namespace vandrel;

namespace {
IpfsFile uploaded(const QString& reqId, const QString& path)
{
    return UploadedFile({.reqId = reqId, .hash = QStringLiteral("h"), .cid = QStringLiteral("c"), .fullpath = path});
}

AsyncValue<IpfsFileMap> listOf(const QList<IpfsFile>& files)
{
    IpfsFileMap map;
    for (const IpfsFile& file : files) map.insert(file.reqId(), file);
    return AsyncValue<IpfsFileMap>::data(map);
}
} // namespace

class IpfsFileDerivedTest : public QObject {
    Q_OBJECT

private slots:
    void theRecordOrNothing()
    {
        ProviderContainer c;
        IpfsFileNotifier& files = c.read(ipfsFileProvider);
        files.setState(AsyncValue<IpfsFileMap>::loading());
        QCOMPARE(c.read(singleIpfsFile(QStringLiteral("a"))), std::nullopt);
        files.setState(listOf({uploaded("a", "/x"), uploaded("b", "/y")}));
        QCOMPARE(c.read(singleIpfsFile(QStringLiteral("a"))), std::optional(uploaded("a", "/x")));
        QCOMPARE(c.read(singleIpfsFile(QStringLiteral("z"))), std::nullopt);
        QCOMPARE(c.read(singleIpfsFile(QString())), std::nullopt);
    }

    void failsWithTheListsError()
    {
        ProviderContainer c;
        c.read(ipfsFileProvider)
            .setState(AsyncValue<IpfsFileMap>::error(std::make_exception_ptr(APIException(QStringLiteral("offline")))));
        QVERIFY_THROWS_EXCEPTION(APIException, c.read(singleIpfsFile(QStringLiteral("a"))));
    }

    void watchersHearOnlyOfThatRecord()
    {
        ProviderContainer c;
        IpfsFileNotifier& files = c.read(ipfsFileProvider);
        files.setState(listOf({uploaded("a", "/x")}));
        int heard = 0;
        QObject owner;
        watch(&owner, c.reader(), singleIpfsFile(QStringLiteral("a")), [&] { ++heard; });
        files.setState(listOf({uploaded("a", "/x"), uploaded("b", "/y")})); // another record
        QCOMPARE(heard, 0);
        files.setState(listOf({uploaded("a", "/renamed"), uploaded("b", "/y")}));
        QCOMPARE(heard, 1);
        files.setState(listOf({uploaded("b", "/y")}));
        QCOMPARE(heard, 2);
        QCOMPARE(c.read(singleIpfsFile(QStringLiteral("a"))), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(IpfsFileDerivedTest)
#include "test_ipfs_file_derived.moc"
