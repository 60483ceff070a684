/*
 * One data-driven test of refusalOf on a std::exception_ptr. Only an APIException with a non-empty
 * message yields that message. An APIException with no message or an empty one, another exception
 * type, and a null pointer all yield nullopt.
 */
#include "utils/exceptions.h"

#include <QTest>

using namespace vandrel;

class ExceptionsTest : public QObject {
    Q_OBJECT
private slots:
    void refusalOfGivesOnlyTheBackendsWords_data()
    {
        QTest::addColumn<int>("kind"); // 0 nothing, 1 APIException, 2 another failure
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<std::optional<QString>>("refusal");
        QTest::newRow("a refusal with words") << 1 << std::optional<QString>("Only the owner can change a shared vault")
                                              << std::optional<QString>("Only the owner can change a shared vault");
        QTest::newRow("a refusal without words") << 1 << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("a refusal with empty words") << 1 << std::optional<QString>("") << std::optional<QString>();
        QTest::newRow("another failure's message")
            << 2 << std::optional<QString>("socket closed") << std::optional<QString>();
        QTest::newRow("no failure") << 0 << std::optional<QString>() << std::optional<QString>();
    }
    void refusalOfGivesOnlyTheBackendsWords()
    {
        QFETCH(int, kind);
        QFETCH(std::optional<QString>, message);
        QFETCH(std::optional<QString>, refusal);
        // It stays a null exception_ptr for the "no failure" row.
        std::exception_ptr failure;
        if (kind == 1) failure = std::make_exception_ptr(APIException(message));
        // The SocketException carries a message, and refusalOf still must not pass it on.
        if (kind == 2) failure = std::make_exception_ptr(SocketException(message.value_or(QString())));
        QCOMPARE(refusalOf(failure), refusal);
    }
};

QTEST_MAIN(ExceptionsTest)
#include "test_exceptions.moc"
