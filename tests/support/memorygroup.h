#pragma once
// A memory group of its own below the test process's (cgroup v1's memory controller, or v2 where
// the process's group delegates), with a limit, removed when it goes; and a program started in it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

// The process's own memory group where the machine lets it make one below: v1's memory controller,
// or the unified hierarchy with memory in its groups. Empty where it does not.
inline QString ownMemoryGroup(QString* limitFile)
{
    QFile f(QStringLiteral("/proc/self/cgroup"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() < 3) continue;
        const QString group = QString::fromUtf8(parts[2]);
        if (parts[1].split(',').contains("memory")) {
            *limitFile = QStringLiteral("memory.limit_in_bytes");
            return QStringLiteral("/sys/fs/cgroup/memory") + group;
        }
        if (parts[0] == "0" && parts[1].isEmpty()) {
            const QString root = QFileInfo::exists(QStringLiteral("/sys/fs/cgroup/unified")) ? QStringLiteral("/sys/fs/cgroup/unified")
                                                                                            : QStringLiteral("/sys/fs/cgroup");
            *limitFile = QStringLiteral("memory.max");
            if (QFile(root + group + QStringLiteral("/cgroup.subtree_control")).open(QIODevice::ReadOnly)) return root + group;
        }
    }
    return {};
}

class MemoryGroup {
public:
    // Made with limitBytes; Ready() false where the machine lets no group be made or limited.
    explicit MemoryGroup(const QString& name, qint64 limitBytes)
    {
        QString limitFile;
        const QString own = ownMemoryGroup(&limitFile);
        if (own.isEmpty()) return;
        const QString dir = own + u'/' + name + u'-' + QString::number(QCoreApplication::applicationPid());
        if (!QDir().mkdir(dir)) return;
        m_dir = dir;
        QFile limit(dir + u'/' + limitFile);
        m_ready = limit.open(QIODevice::WriteOnly) && limit.write(QByteArray::number(limitBytes)) > 0;
    }
    ~MemoryGroup()
    {
        if (!m_dir.isEmpty()) QDir().rmdir(m_dir);
    }
    MemoryGroup(const MemoryGroup&) = delete;
    MemoryGroup& operator=(const MemoryGroup&) = delete;

    bool Ready() const { return m_ready; }
    QString Procs() const { return m_dir + QStringLiteral("/cgroup.procs"); }

    // Starts program with arguments in the group: put in before it runs.
    void Start(QProcess& process, const QString& program, const QStringList& arguments) const
    {
        process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\" && shift && exec \"$@\""), Procs(),
                                                             QStringLiteral("-"), program} +
                                                     arguments);
    }

private:
    QString m_dir;
    bool m_ready = false;
};
