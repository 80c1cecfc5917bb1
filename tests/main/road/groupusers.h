#pragma once
// Real users of one group, as a group sharing a work has them: the group and its two users (each
// with a group of its own as its first, as useradd makes them), a tool run as one of them, and
// this test program acting as one of them for a while.
#include "roadfixture.h"

#include <QString>
#include <QStringList>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace groupusers {

inline const char* const kGroup = "rzshare";
inline const char* const kUsers[] = {"rzsharea", "rzshareb"};

// Empty, or why they cannot be had.
inline QString makeGroupUsers()
{
    if (::geteuid() != 0) return QStringLiteral("only root can make the users of a shared work");
    QString out;
    if (!::getgrnam(kGroup) && road::ExitCodeOf(QStringLiteral("groupadd"), {QString::fromLatin1(kGroup)}, &out) != 0) return QStringLiteral("groupadd: ") + out;
    for (const char* user : kUsers)
        if (!::getpwnam(user) && road::ExitCodeOf(QStringLiteral("useradd"), {QStringLiteral("-M"), QStringLiteral("-U"), QStringLiteral("-G"), QString::fromLatin1(kGroup),
                                                                        QStringLiteral("-s"), QStringLiteral("/bin/sh"), QString::fromLatin1(user)},
                                           &out) != 0)
            return QStringLiteral("useradd: ") + out;
    return {};
}

// A program run as user with the umask given, as that user's shell starts it.
inline int runAsUser(const char* user, const QString& umask, const QString& exe, const QStringList& args, QString* output)
{
    QStringList all{QStringLiteral("--reuid=%1").arg(QLatin1String(user)), QStringLiteral("--regid=%1").arg(QLatin1String(user)), QStringLiteral("--init-groups"),
                    QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("umask %1; exec \"$0\" \"$@\"").arg(umask), exe};
    return road::ExitCodeOf(QStringLiteral("setpriv"), all + args, output);
}

inline gid_t groupIdOf(const char* group)
{
    const struct group* g = ::getgrnam(group);
    return g ? g->gr_gid : gid_t(-1);
}

// This test program acting as user, with that user's groups and umask, until it goes out of scope:
// the program started meanwhile reads and writes as that user's own copy would.
class ActingAs {
public:
    ActingAs(const char* user, mode_t umask)
    {
        const passwd* pw = ::getpwnam(user);
        if (!pw) return;
        int count = 64;
        gid_t groups[64];
        if (::getgrouplist(user, pw->pw_gid, groups, &count) < 0) return;
        m_groupCount = ::getgroups(64, m_groups);
        m_umask = ::umask(umask);
        // Real and effective ids both (what asks access() answers as the user), root kept as the
        // saved one to come back to.
        m_ok = ::setgroups(size_t(count), groups) == 0 && ::setresgid(pw->pw_gid, pw->pw_gid, 0) == 0 && ::setresuid(pw->pw_uid, pw->pw_uid, 0) == 0;
    }
    ~ActingAs()
    {
        ::setresuid(0, 0, 0);
        ::setresgid(0, 0, 0);
        ::setgroups(size_t(qMax(m_groupCount, 0)), m_groups);
        ::umask(m_umask);
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;
    bool ok() const { return m_ok; }

private:
    mode_t m_umask = 022;
    gid_t m_groups[64] = {};
    int m_groupCount = 0;
    bool m_ok = false;
};

}  // namespace groupusers
