// The host snapshot, with which the confinement tests prove that nothing
// outside the root changed, sees a change to an extended attribute of any
// size, and to any of many attributes.

#include "support/hostentries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/xattr.h>

namespace {

// Larger than a page, which is as far as a fixed buffer would reach.
constexpr int kLargeSize = 10000;
constexpr int kLongNameLength = 200;
constexpr int kManyAttributes = 40;

// Where the system's file systems hold attributes of that size (ext4 does not,
// tmpfs does).
const char *const kTemporaryFolders[] = {"", "/dev/shm"};

bool SetAttribute(const QString &path, const QByteArray &name, const QByteArray &value)
{
    return ::lsetxattr(QFile::encodeName(path).constData(), name.constData(), value.constData(), size_t(value.size()),
                       0)
           == 0;
}

QByteArray LongName(int number)
{
    return "user." + QByteArray::number(number) + QByteArray(kLongNameLength, 'n');
}

} // namespace

class TestHostEntries : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void changedAttributeIsSeen_data();
    void changedAttributeIsSeen();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

// A folder whose file system takes a large attribute on a file.
void TestHostEntries::init()
{
    for (const char *folder : kTemporaryFolders) {
        m_dir = *folder ? std::make_unique<QTemporaryDir>(QLatin1String(folder) + QLatin1String("/hostentries-XXXXXX"))
                        : std::make_unique<QTemporaryDir>();
        m_file = m_dir->filePath(QStringLiteral("file.txt"));
        QFile file(m_file);
        if (m_dir->isValid() && file.open(QIODevice::WriteOnly)
            && SetAttribute(m_file, "user.probe", QByteArray(kLargeSize, 'p')))
            return;
    }
    QSKIP("no temporary folder here holds an extended attribute larger than a page");
}

void TestHostEntries::changedAttributeIsSeen_data()
{
    QTest::addColumn<int>("attributes");
    QTest::addColumn<int>("valueSize");
    QTest::newRow("one large value") << 1 << kLargeSize;
    QTest::newRow("the last of many long names") << kManyAttributes << 1;
}

void TestHostEntries::changedAttributeIsSeen()
{
    QFETCH(int, attributes);
    QFETCH(int, valueSize);
    QVERIFY(::lremovexattr(QFile::encodeName(m_file).constData(), "user.probe") == 0);
    for (int number = 0; number < attributes; ++number)
        QVERIFY(SetAttribute(m_file, LongName(number), QByteArray(valueSize, 'a')));
    const QByteArray base = QFile::encodeName(m_dir->path());
    const QByteArray before = SnapshotHostEntries(base).value("file.txt");

    QByteArray changed(valueSize, 'a');
    changed[valueSize - 1] = 'b';
    QVERIFY(SetAttribute(m_file, LongName(attributes - 1), changed));

    // Not by the change time alone, which a shared name's check leaves out.
    QVERIFY(WithoutChangeTime(SnapshotHostEntries(base).value("file.txt")) != WithoutChangeTime(before));
}

QTEST_GUILESS_MAIN(TestHostEntries)
#include "tst_hostentries.moc"
