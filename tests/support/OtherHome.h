#pragma once

// Another home for the duration of a scope: the support folder (and with it
// the key that seals the publication records) is another user's.
#include <QByteArray>
#include <QTemporaryDir>

class OtherHome {
public:
    OtherHome()
        : _before(qgetenv("XDG_DATA_HOME"))
        , _had(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", _home.path().toUtf8());
    }
    ~OtherHome()
    {
        if (_had)
            qputenv("XDG_DATA_HOME", _before);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    OtherHome(const OtherHome&) = delete;
    OtherHome& operator=(const OtherHome&) = delete;
    QString path() const { return _home.path(); }

private:
    QTemporaryDir _home;
    QByteArray _before;
    bool _had;
};
