#pragma once
// Drives the zave_lockholder helper: another process of the same user on this host, working on
// the same server folder (it inherits RZ_SERVER_ROOT and RZ_SETTINGS_ROOT).
#include <QProcess>
#include <QString>
#include <QStringList>

class LockHolderProcess {
public:
    // Starts the helper for launchPath; false when it did not start or could not connect.
    bool start(const QString& launchPath, int table, const QString& fileName = QString())
    {
        m_p.setProgram(QStringLiteral(ZAVE_LOCKHOLDER));
        m_p.setArguments({launchPath, QString::number(table), fileName});
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start();
        return m_p.waitForStarted(10000) && readLine() == QLatin1String("connect 0");
    }
    // Sends one command and waits for its answer; returns the result number (-1000 on no answer).
    int run(const QString& command)
    {
        m_p.write(command.toUtf8() + '\n');
        const QString line = readLine();
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() != 2 || parts.first() != command.section(QLatin1Char(' '), 0, 0)) return -1000;
        return parts.at(1).toInt();
    }
    // Takes the lock the way the programs do: open, take, close with commit.
    int takeLock()
    {
        const int o = run(QStringLiteral("open"));
        const int r = run(QStringLiteral("lock"));
        const int c = run(QStringLiteral("close 1"));
        return o == 0 && c == 0 ? r : -1000 + o;
    }
    int releaseLock()
    {
        const int o = run(QStringLiteral("open"));
        const int r = run(QStringLiteral("release"));
        const int c = run(QStringLiteral("close 1"));
        return o == 0 && c == 0 ? r : -1000 + o;
    }
    // Ends it with SIGKILL and reaps it, as a crash would leave things.
    void killHard()
    {
        m_p.kill();
        m_p.waitForFinished(10000);
    }
    void finish()
    {
        if (m_p.state() == QProcess::NotRunning) return;
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(10000)) killHard();
    }
    ~LockHolderProcess() { finish(); }
    qint64 pid() const { return m_p.processId(); }

private:
    QString readLine()
    {
        while (!m_p.canReadLine())
            if (!m_p.waitForReadyRead(10000)) return QString();
        return QString::fromUtf8(m_p.readLine()).trimmed();
    }
    QProcess m_p;
};
