// The access password: the hashed file, the start-up dialog and the change dialog.
#include "common/model/accesspassword.h"
#include "common/ui/formchangepassword.h"
#include "common/ui/formpassword.h"
#include "common/ui/passwordgate.h"
#include "fulldisk.h"
#include "recordingsink.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is one test and each _data slot supplies the rows of the test of the same
// name; m_dir is shared by the whole run, so files with the same name, such as user.sp, are simply
// overwritten by later tests.
class TestPassword : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Writes a genuinely hashed password file; if writing fails the whole run stops through
    // qFatal, because every check built on that file would be meaningless.
    QString fileWith(const QString &name, const QString &password)
    {
        const QString path = m_dir.filePath(name);
        if (!TAccessPassword::WritePasswordFile(path, password))
            qFatal("cannot write the password file");
        return path;
    }

    // Writes the bytes exactly as given, with no hashing, so load sees precisely this content;
    // used to feed damaged files.
    QString rawFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void storedPasswordIsChecked()
    {
        // Nineteen Cyrillic letters plus a digit make exactly MaxLength characters, so the limit
        // itself must be accepted.
        const QString twenty = QStringLiteral("абвгдежзийклмнопрст1");
        QCOMPARE(twenty.size(), TAccessPassword::MaxLength);
        // Both passes write a.sp, so the file read below holds the hash of twenty, the last
        // password written.
        for (const QString &pw : {QStringLiteral("секрет"), twenty}) {
            TAccessPassword p(fileWith(QStringLiteral("a.sp"), pw));
            QVERIFY(p.load());
            QVERIFY(p.CheckPassword(pw));
            QVERIFY(!p.CheckPassword(QString()));
            // A prefix and an uppercase copy are both refused, so the comparison is exact and
            // case-sensitive.
            QVERIFY(!p.CheckPassword(pw.left(pw.size() - 1)));
            QVERIFY(!p.CheckPassword(pw.toUpper()));
        }
        // The file holds no trace of the password, and the same password hashes differently each time.
        QFile f(m_dir.filePath(QStringLiteral("a.sp")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray first = f.readAll();
        QVERIFY(!first.contains(twenty.toUtf8()));
        QVERIFY(first.startsWith("$argon2id$"));
        const QString other = fileWith(QStringLiteral("b.sp"), twenty);
        QFile g(other);
        QVERIFY(g.open(QIODevice::ReadOnly));
        // b.sp holds the same password as a.sp, yet its bytes differ, so each hash must produce
        // different output.
        QVERIFY(g.readAll() != first);
    }

    void emptyPasswordIsTheTab()
    {
        // A file written for the empty password admits both the empty string and a single tab, but
        // not a space.
        TAccessPassword p(fileWith(QStringLiteral("e.sp"), QString()));
        QVERIFY(p.load());
        QVERIFY(p.CheckPassword(QString()));
        QVERIFY(p.CheckPassword(QStringLiteral("\t")));
        QVERIFY(!p.CheckPassword(QStringLiteral(" ")));
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Every damaged row except garbage and empty is built from this valid hash of x, so only
        // the stated change makes it bad.
        const QByteArray good = TAccessPassword::HashPassword(QStringLiteral("x"));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x05\x30hello world");
        QTest::newRow("truncated") << good.left(good.size() - 10);
        // Only the algorithm tag changes; load must refuse another Argon2 variant even when the
        // rest is well formed.
        QTest::newRow("other algorithm") << QByteArray(good).replace("argon2id", "argon2i");
        // A doctored cost would make the check allocate gigabytes.
        QTest::newRow("huge memory cost") << QByteArray(good).replace("m=65536", "m=4194304");
        // 4000 extra bytes appended to a valid hash: load must refuse an oversized file.
        QTest::newRow("oversized") << good + QByteArray(4000, 'a');
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        TAccessPassword p(rawFile(QStringLiteral("d.sp"), bytes));
        QVERIFY(!p.load());
        // After a failed load even x, the password behind the rows built from good, is refused.
        QVERIFY(!p.CheckPassword(QStringLiteral("x")));
        QVERIFY(!TAccessPassword(m_dir.filePath(QStringLiteral("missing.sp"))).load());
    }

    void dialogAdmitsAndRefuses()
    {
        // RecordingSink collects each message shown and hands out the queued answers, so no real
        // message box blocks the test.
        RecordingSink sink;
        {
            TFormPassword dlg(fileWith(QStringLiteral("user.sp"), QString()));
            QVERIFY(!dlg.BChange->isHidden());
            // An empty field against an empty stored password is accepted at once, with no
            // message.
            dlg.BOKClick();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        {
            TFormPassword dlg(fileWith(QStringLiteral("user.sp"), QString()));
            dlg.EPassword->setText(QStringLiteral("abc"));
            // Answering Yes to the retry question keeps the dialog open and clears the field for a
            // new attempt.
            sink.answers = {MB_Yes};
            dlg.BOKClick();
            QCOMPARE(sink.entries.size(), 1);
            QCOMPARE(sink.entries[0].kind, MsgKind::Confirm);
            QCOMPARE(sink.entries[0].text, QStringLiteral("Неправильный пароль!\rПовторить ввод?"));
            QCOMPARE(dlg.result(), int(QDialog::Rejected));  // still open
            QVERIFY(dlg.EPassword->text().isEmpty());
            dlg.EPassword->setText(QStringLiteral("abc"));
            // Answering No closes the dialog as rejected, and the field is cleared as well.
            sink.answers = {MB_No};
            dlg.BOKClick();
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QVERIFY(dlg.EPassword->text().isEmpty());
        }
        {
            TFormPassword dlg(fileWith(QStringLiteral("other.sp"), QStringLiteral("пароль")));
            QVERIFY(dlg.BChange->isHidden());
            // The field limit matches TAccessPassword::MaxLength.
            QCOMPARE(dlg.EPassword->maxLength(), 20);
            dlg.EPassword->setText(QStringLiteral("пароль"));
            dlg.BOKClick();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
    }

    void damagedFileIsReportedOnOk()
    {
        RecordingSink sink;
        // none.sp is never written, so load fails; presetting Accepted proves that OK actively
        // sets Rejected rather than leaving the old result.
        TFormPassword dlg(m_dir.filePath(QStringLiteral("none.sp")));
        dlg.setResult(QDialog::Accepted);
        dlg.BOKClick();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(sink.entries[0].kind, MsgKind::Error);
        QCOMPARE(sink.entries[0].caption, QStringLiteral("Ошибка"));
        QCOMPARE(sink.entries[0].text, QStringLiteral("Пароль поврежден!\rОбратитесь к поставщику программы."));
    }

    void changingThePassword()
    {
        RecordingSink sink;
        const QString path = fileWith(QStringLiteral("user.sp"), QStringLiteral("old"));
        TAccessPassword pw(path);
        QVERIFY(pw.load());
        // The change dialog works on an already loaded TAccessPassword and writes through it to
        // the same file.
        TFormChangePassword dlg(pw);
        // Clears the sink before each click, so texts() holds only the messages of that one OK
        // press.
        auto fill = [&](const char *o, const char *n, const char *c) {
            dlg.EOldPassword->setText(QString::fromUtf8(o));
            dlg.ENewPassword->setText(QString::fromUtf8(n));
            dlg.EConfirm->setText(QString::fromUtf8(c));
            sink.clear();
            dlg.BOKClick();
        };

        // The checks run in order: old password, then confirmation, then the question about an
        // empty new password.
        fill("wrong", "new", "new");
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Старый пароль неправильный!")});
        QCOMPARE(sink.entries[0].kind, MsgKind::Warning);
        fill("old", "new", "neu");
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Неправильное подтверждение.")});
        // Cancel on the empty-password question aborts: the file and pw both still hold old.
        sink.answers = {MB_Cancel};
        fill("old", "", "");
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("Пароль не задан. Подтверждаете это?")});
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(TAccessPassword(path).load() && pw.CheckPassword(QStringLiteral("old")));

        // Ok on the question is followed by the success message, so both appear in that order.
        sink.answers = {MB_Ok};
        fill("old", "", "");
        QCOMPARE(sink.texts(), QStringList({QStringLiteral("Пароль не задан. Подтверждаете это?"),
                                            QStringLiteral("Пароль успешно изменен.")}));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The new password holds at once and in the file.
        QVERIFY(pw.CheckPassword(QString()));
        TAccessPassword reread(path);
        QVERIFY(reread.load());
        QVERIFY(reread.CheckPassword(QString()));
        QVERIFY(!reread.CheckPassword(QStringLiteral("old")));

        // A protected file keeps the old password.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
        // Resets the result, so the check below shows that a failed write does not accept the
        // dialog.
        dlg.setResult(QDialog::Rejected);
        fill("", "x", "x");
        QCOMPARE(sink.entries.size(), 1);
        QCOMPARE(sink.entries[0].caption, QStringLiteral("Изменение пароля"));
        QCOMPARE(sink.entries[0].text, QStringLiteral("Ошибка изменения пароля."));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // Restores write permission so later tests can rewrite user.sp through fileWith.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        TAccessPassword after(path);
        QVERIFY(after.load());
        QVERIFY(after.CheckPassword(QString()));
    }

    void headlessGatePressesOkOnEmpty()
    {
        RecordingSink sink;
        // With SUITE_SMOKE_TEST set the gate runs without a user: it admits only an empty stored
        // password and refuses a set password or a missing file.
        qputenv("SUITE_SMOKE_TEST", "1");
        QVERIFY(RunPasswordGate(fileWith(QStringLiteral("user.sp"), QString())));
        QVERIFY(!RunPasswordGate(fileWith(QStringLiteral("user.sp"), QStringLiteral("secret"))));
        QVERIFY(!RunPasswordGate(m_dir.filePath(QStringLiteral("none.sp"))));
        // Unset again so later tests run the gate normally.
        qunsetenv("SUITE_SMOKE_TEST");
    }

    // The administrator's new password is the first line of standard input;
    // no line at all (a closed input) is refused and keeps the old file.
    void administratorSetsAPassword_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("password");  // what the file then admits
        // Only the first line counts, with its CRLF stripped; anything after it is ignored.
        QTest::newRow("first line") << QStringLiteral("новый пароль\r\nignored\n").toUtf8() << 0
                                    << QStringLiteral("новый пароль");
        // A final line without a line break is still taken as the password.
        QTest::newRow("last line without a break") << QByteArray("abc") << 0 << QStringLiteral("abc");
        QTest::newRow("empty line: no password") << QByteArray("\n") << 0 << QString();
        QTest::newRow("no line at all") << QByteArray() << 1 << QStringLiteral("old");
        // 21 characters exceed MaxLength, so the tool exits with 1 and the file keeps old.
        QTest::newRow("too long") << QByteArray(21, 'x') + '\n' << 1 << QStringLiteral("old");
    }

    void administratorSetsAPassword()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, password);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("user.sp"));
        QVERIFY(TAccessPassword::WritePasswordFile(path, QStringLiteral("old")));
        QProcess p;
        // datatool is given the directory, not the file, and writes user.sp inside it.
        p.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), {QStringLiteral("set-password"), dir.path()});
        QVERIFY(p.waitForStarted());
        p.write(input);
        // Closing the write channel gives the tool end of input, which the no line at all row
        // relies on.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), exitCode);
        // Standard error is empty exactly when the tool succeeds; every failure must print
        // something.
        QCOMPARE(p.readAllStandardError().isEmpty(), exitCode == 0);
        TAccessPassword pw(path);
        QVERIFY(pw.load());
        QVERIFY(pw.CheckPassword(password));
    }

    // A full disk keeps the old password file: the program still starts with
    // the old password, never with "Пароль поврежден!".
    void fullDiskKeepsPassword()
    {
        FullDisk disk;
        REQUIRE_FULL_DISK(disk);
        const QString path = disk.filePath(QStringLiteral("user.sp"));
        QVERIFY(TAccessPassword::WritePasswordFile(path, QStringLiteral("old")));
        // Once the disk is filled, SetPassword below must return false while load of the existing
        // file still succeeds.
        QVERIFY(disk.fill(0));
        TAccessPassword pw(path);
        QVERIFY(pw.load());
        QVERIFY(!pw.SetPassword(QStringLiteral("new")));

        QProcess p;
        p.start(QStringLiteral(SUITE_BIN_DIR "/datatool"), {QStringLiteral("set-password"), disk.path()});
        QVERIFY(p.waitForStarted());
        // Even an empty line, which would otherwise store no password, must fail with exit code 1
        // here.
        p.write("\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);

        // A fresh object rereads the file, proving the old hash survived intact rather than being
        // truncated.
        TAccessPassword after(path);
        QVERIFY(after.load());
        QVERIFY(after.CheckPassword(QStringLiteral("old")));
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(TestPassword)
#include "tst_password.moc"
