/*
 * Binds the names the scripts call for the operating system, the card readers, the SMS gateway and
 * the string cipher to their implementations. Each library sits in a Binding, reached through a
 * function-local static, that builds its instance at the first call: from the factory given to
 * provide_, otherwise from the program's own default. The forwarding functions at the end pass
 * every argument to that one instance, so state such as an open port lives in it until provide_
 * replaces it.
 */
#include "core/outside.h"

#include <stdexcept>

#include "core/globals.h"
#include "core/string_cipher.h"
#include "runtime/functions.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// --- Operating system -------------------------------------------------------------------

bool setcurrentdirectorya(QString &lpsdir)
{
    return QDir::setCurrent(lpsdir);
}

namespace {

// The path `bytes` as text: each folder name that is UTF-8 as its text, each other one with
// every byte beyond ASCII shown as \xNN (a name in another code page reads as nothing else).
QString shownWithBadBytes(const QByteArray &bytes)
{
    QStringList shown;
    for (const QByteArray &name : bytes.split('/')) {
        // A name that is not valid UTF-8 decodes with replacement characters, so it no longer
        // encodes back to the same bytes. For example, a lone byte 0xC4 fails this test and is
        // shown as \xC4.
        if (QString::fromUtf8(name).toUtf8() == name) {
            shown << QString::fromUtf8(name);
            continue;
        }
        QString escaped;
        for (const char c : name) {
            const auto byte = static_cast<unsigned char>(c);
            escaped += byte < 0x80 ? QString(QLatin1Char(c))
                                   : QStringLiteral("\\x") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        }
        shown << escaped;
    }
    return shown.join(QLatin1Char('/'));
}

} // namespace

bool getcurrentfolder(QString *folder, QString *why)
{
    char *name = ::getcwd(nullptr, 0);
    // errno is read at once, before any later call can overwrite the reason getcwd failed.
    const int failure = errno;
    const QByteArray bytes = name ? QByteArray(name) : QByteArray();
    std::free(name);
    if (bytes.isEmpty()) {
        *why = QStringLiteral("无法读取当前文件夹: ") + QString::fromLocal8Bit(std::strerror(failure));
        return false;
    }
    const QString text = QFile::decodeName(bytes);
    // The name must survive decoding and re-encoding unchanged; otherwise the text would name
    // another path, and every file built from it would be looked for there.
    if (QFile::encodeName(text) != bytes) {
        *why = QStringLiteral("工作文件夹的名称不是UTF-8文本，程序无法用这个名称找到其中的文件: ") + shownWithBadBytes(bytes)
               + QStringLiteral("\r\n请将文件夹改用UTF-8文本的名称后再启动程序。");
        return false;
    }
    *folder = text;
    return true;
}

unsigned long gettemppath(unsigned long nbufferlength, QString &lpbuffer)
{
    QString path = QDir::toNativeSeparators(QDir::tempPath());
    if (!path.endsWith(QDir::separator())) path += QDir::separator();
    // The buffer is filled only when the length is below nbufferlength, but the length is returned
    // either way so a caller can size its buffer from it. For "/tmp" the text is "/tmp/", length
    // 5, which fills a buffer of 6 but not one of 5.
    if (static_cast<unsigned long>(path.size()) < nbufferlength) lpbuffer = path;
    return path.size();
}

namespace {

// These registrations run while the program loads, so the spreadsheet export can look the
// functions up by name without linking to them.
const rt::FunctionRegistration<bool(QString &)> reg_setcurrentdirectorya(
    QStringLiteral("setcurrentdirectorya"), [](QString &dir) { return setcurrentdirectorya(dir); });
const rt::FunctionRegistration<unsigned long(unsigned long, QString &)> reg_gettemppath(
    QStringLiteral("gettemppath"),
    [](unsigned long n, QString &buffer) { return gettemppath(n, buffer); });
const rt::FunctionRegistration<QString()> reg_current_dir(QStringLiteral("current_dir"),
                                                          [] { return current_dir; });

} // namespace

// --- Binding ---------------------------------------------------------------------------

namespace {

// One library: the implementation named by provide_...(), bound at the first call.
template <class Lib>
struct Binding {
    std::function<std::unique_ptr<Lib>()> factory;
    std::unique_ptr<Lib> bound;

    void provide(std::function<std::unique_ptr<Lib>()> f)
    {
        // Dropping the bound instance makes the next call build from the new factory; the old
        // instance, and any port it holds open, is destroyed here.
        factory = std::move(f);
        bound.reset();
    }
    template <class Standin>
    Lib &get()
    {
        return get([] { return std::unique_ptr<Lib>(std::make_unique<Standin>()); });
    }
    template <class Default>
    Lib &get(Default &&make_default)
    {
        // The provided factory is tried first. When there is none, or it yields nothing, the
        // default builds the instance, which is then kept and returned on every later call.
        if (!bound && factory) bound = factory();
        if (!bound) bound = make_default();
        return *bound;
    }
};

// Function-local statics are created on first use, so a provide_ call made during another file's
// static initialisation finds its Binding ready.
Binding<IccardLibrary> &iccard() { static Binding<IccardLibrary> b; return b; }
Binding<Ghc715Library> &ghc715() { static Binding<Ghc715Library> b; return b; }
Binding<MsdpLibrary> &msdp() { static Binding<MsdpLibrary> b; return b; }
Binding<CipherLibrary> &cipher() { static Binding<CipherLibrary> b; return b; }

// The reader families without a provided library: the serial back end, on the port the
// settings name.
IccardLibrary &iccard_lib() { return iccard().get([] { return reader::serial_iccard(); }); }
Ghc715Library &ghc715_lib() { return ghc715().get([] { return reader::serial_ghc715(); }); }
// The gateway without a provided library: the one the SMS subsystem sets when the program
// loads (its HTTP client).
std::function<std::unique_ptr<MsdpLibrary>()> &default_msdp()
{
    static std::function<std::unique_ptr<MsdpLibrary>()> f;
    return f;
}
MsdpLibrary &msdp_lib()
{
    return msdp().get([] {
        // Nothing is kept when this throws, so a later call, after set_default_msdp or
        // provide_msdp, binds afresh.
        if (!default_msdp()) throw std::logic_error("no SMS gateway client is linked into the program");
        return default_msdp()();
    });
}

} // namespace

void provide_iccard(std::function<std::unique_ptr<IccardLibrary>()> f) { iccard().provide(std::move(f)); }
void provide_ghc715(std::function<std::unique_ptr<Ghc715Library>()> f) { ghc715().provide(std::move(f)); }
void provide_msdp(std::function<std::unique_ptr<MsdpLibrary>()> f) { msdp().provide(std::move(f)); }
void set_default_msdp(std::function<std::unique_ptr<MsdpLibrary>()> f) { default_msdp() = std::move(f); }
void provide_cipher(std::function<std::unique_ptr<CipherLibrary>()> f) { cipher().provide(std::move(f)); }

// Init_com, Rcard, Wcard and close_com must reach one instance, since the open port lives in it;
// provide_iccard between init_com and close_com discards the instance that opened it.
short init_com(const QString &sett) { return iccard_lib().Init_com(sett); }
short rcard(QString &rdata, short track) { return iccard_lib().Rcard(rdata, track); }
short wcard(QString &wdata, short track) { return iccard_lib().Wcard(wdata, track); }
void close_com() { iccard_lib().close_com(); }

short readcard(short port, short track, QString &data1, QString &data2, short model, short cmto)
{
    return ghc715_lib().readcard(port, track, data1, data2, model, cmto);
}
short writecard(short port, short track, QString &data1, QString &data2, short model, short cmto)
{
    return ghc715_lib().writecard(port, track, data1, data2, model, cmto);
}

long skinit(const QString &ahost, const QString &auser, const QString &apass, long aproxymode,
            const QString &aproxyhost, long aproxyport, const QString &aproxyuser,
            const QString &aproxypass)
{
    return msdp_lib().SkInit(ahost, auser, apass, aproxymode, aproxyhost, aproxyport,
                                       aproxyuser, aproxypass);
}
long sklogout() { return msdp_lib().SkLogout(); }
long skmultisend(long acontenttype, const QString &atime, const QString &aexno,
                 const QString &amobilelist, const QString &amsg, QString &asuccesslist,
                 QString &afailurelist, long &asuccbufsize, long &afailbufsize)
{
    return msdp_lib().SkMultiSend(acontenttype, atime, aexno, amobilelist, amsg,
                                            asuccesslist, afailurelist, asuccbufsize,
                                            afailbufsize);
}
long skqueryaccu(long &afreepointsr) { return msdp_lib().SkQueryAccu(afreepointsr); }
long skcheckcontent(const QString &amsg, QString &aerrortext)
{
    return msdp_lib().SkCheckContent(amsg, aerrortext);
}

bool encryptstringfun1(QString &inbuffer, QString &keystr, QString &outbuffer)
{
    // make_string_cipher is the default here, so without provide_cipher both calls share the
    // program's own cipher instance.
    return cipher().get(make_string_cipher).EncryptStringFun1(inbuffer, keystr, outbuffer);
}
bool decryptstringfun1(QString &inbuffer, QString &keystr, QString &outbuffer)
{
    return cipher().get(make_string_cipher).DecryptStringFun1(inbuffer, keystr, outbuffer);
}
