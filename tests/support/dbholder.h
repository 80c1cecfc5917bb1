#pragma once
// Another program holding a database file of a work (the db_holder helper, started as a
// process of its own): its statements run and their locks held until finish().
#include <QFile>
#include <QProcess>
#include <QString>

class DbHolder {
public:
    // Takes the file as the statements do; false when the helper did not start or was refused.
    bool start(const QString& path, const QString& statements, const QString& lastStatements = QString())
    {
        QStringList args{path, statements};
        if (!lastStatements.isEmpty()) args << lastStatements;
        m_p.setProgram(QStringLiteral(RZ_DB_HOLDER));
        m_p.setArguments(args);
        m_p.start();
        return m_p.waitForStarted(10000) && readLine() == QLatin1String("held");
    }
    // Ends the hold: the last statements run; their answer ("end 0 ok" when they succeeded).
    QString finish()
    {
        if (m_p.state() == QProcess::NotRunning) return m_end;
        m_p.closeWriteChannel();
        m_end = readLine();
        if (!m_p.waitForFinished(10000)) m_p.kill();
        return m_end;
    }
    ~DbHolder()
    {
        if (m_p.state() != QProcess::NotRunning) finish();
    }

    // The holds the tests need: a writer's lock kept, a written transaction kept open, a read
    // lock kept for good.
    static QString writerLock() { return QStringLiteral("BEGIN IMMEDIATE"); }
    static QString openWrite() { return QStringLiteral("BEGIN EXCLUSIVE; CREATE TABLE held_by_other(x); INSERT INTO held_by_other VALUES(1)"); }
    static QString readForGood() { return QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM sqlite_master"); }

private:
    QString readLine()
    {
        while (!m_p.canReadLine())
            if (!m_p.waitForReadyRead(20000)) return QString();
        return QString::fromUtf8(m_p.readLine()).trimmed();
    }
    QProcess m_p;
    QString m_end;
};
