#include "app/outside.h"

#include "app/globals.h"
#include "app/string_cipher.h"
#include "runtime/functions.h"
#include "runtime/profile.h"

#include <QDir>

// --- Operating system -------------------------------------------------------------------

bool setcurrentdirectorya(QString &lpsdir)
{
    return QDir::setCurrent(rt::nativePath(lpsdir));
}

unsigned long gettemppath(unsigned long nbufferlength, QString &lpbuffer)
{
    QString path = QDir::toNativeSeparators(QDir::tempPath());
    if (!path.endsWith(QDir::separator())) path += QDir::separator();
    // lpbuffer is written only when the path's length is strictly below nbufferlength, yet the
    // length is returned either way: with a 10-character path and nbufferlength 10, lpbuffer keeps
    // its old text and 10 comes back.
    if (static_cast<unsigned long>(path.size()) < nbufferlength) lpbuffer = path;
    return path.size();
}

namespace {

// Registered during this file's static initialisation under the names given, so runtime code can
// call these functions by name; the folder reference is passed straight through.
const rt::FunctionRegistration<bool(QString &)> reg_setcurrentdirectorya(
    QStringLiteral("setcurrentdirectorya"), [](QString &dir) { return setcurrentdirectorya(dir); });
const rt::FunctionRegistration<unsigned long(unsigned long, QString &)> reg_gettemppath(
    QStringLiteral("gettemppath"),
    [](unsigned long n, QString &buffer) { return gettemppath(n, buffer); });
// The lambda reads current_dir at each call, so the value returned is the folder as it stands
// then, not at registration.
const rt::FunctionRegistration<QString()> reg_current_dir(QStringLiteral("current_dir"),
                                                          [] { return current_dir; });

} // namespace

// --- Binding ---------------------------------------------------------------------------

namespace {

// One library: the implementation named by provide_...(), bound at the first call.
template <class Lib>
struct Binding {
    // What the last provide_... gave; empty when none was.
    std::function<std::unique_ptr<Lib>()> factory;
    // The instance every call uses, empty until the first call and again after each provide.
    std::unique_ptr<Lib> bound;

    void provide(std::function<std::unique_ptr<Lib>()> f)
    {
        factory = std::move(f);
        // Any reference get returned before this no longer refers to a live object; the next call
        // builds anew.
        bound.reset();
    }
    template <class Standin>
    Lib &get()
    {
        return get([] { return std::unique_ptr<Lib>(std::make_unique<Standin>()); });
    }
    // The same, with the library this program brings when none was provided.
    template <class Make>
    Lib &get(Make own)
    {
        // The factory runs at most once per provide; a null result falls through to own, whose
        // instance then stays bound until the next provide.
        if (!bound && factory) bound = factory();
        if (!bound) bound = own();
        return *bound;
    }
};

// Stand-ins while no reader library is present: the port never opens and nothing is read
// or written, so the callers show their own failure boxes and the track check refuses the
// untouched buffer.
class NoIccard final : public IccardLibrary {
public:
    short Init_com(const QString &) override { return 0; }
    short Rcard(QString &, short) override { return 0; }
    short Wcard(QString &, short) override { return 0; }
    void close_com() override {}
};

class NoGhc715 final : public Ghc715Library {
public:
    short readcard(short, short, QString &, QString &, short, short) override { return -1; }
    short writecard(short, short, QString &, QString &, short, short) override { return -1; }
};

// Without the gateway library every call answers "no network", which the SMS window shows
// as a network failure with the code.
class NoMsdp final : public MsdpLibrary {
public:
    // The out-parameters (lists, sizes, free-points count, error text) are left as the caller
    // passed them.
    long SkInit(const QString &, const QString &, const QString &, long, const QString &, long,
                const QString &, const QString &) override { return msdp_not_available; }
    long SkLogout() override { return msdp_not_available; }
    long SkMultiSend(long, const QString &, const QString &, const QString &, const QString &,
                     QString &, QString &, long &, long &) override { return msdp_not_available; }
    long SkQueryAccu(long &) override { return msdp_not_available; }
    long SkCheckContent(const QString &, QString &) override { return msdp_not_available; }
};


// Function-local statics, so each Binding exists from its first use whatever the order of static
// initialisation.
Binding<IccardLibrary> &iccard() { static Binding<IccardLibrary> b; return b; }
Binding<Ghc715Library> &ghc715() { static Binding<Ghc715Library> b; return b; }
Binding<MsdpLibrary> &msdp() { static Binding<MsdpLibrary> b; return b; }
Binding<CipherLibrary> &cipher() { static Binding<CipherLibrary> b; return b; }

} // namespace

// After a library's first use this drops the instance in use, so the next call builds from f.
void provide_iccard(std::function<std::unique_ptr<IccardLibrary>()> f) { iccard().provide(std::move(f)); }
void provide_ghc715(std::function<std::unique_ptr<Ghc715Library>()> f) { ghc715().provide(std::move(f)); }
void provide_msdp(std::function<std::unique_ptr<MsdpLibrary>()> f) { msdp().provide(std::move(f)); }
void provide_cipher(std::function<std::unique_ptr<CipherLibrary>()> f) { cipher().provide(std::move(f)); }

short init_com(const QString &sett) { return iccard().get<NoIccard>().Init_com(sett); }
short rcard(QString &rdata, short track) { return iccard().get<NoIccard>().Rcard(rdata, track); }
short wcard(QString &wdata, short track) { return iccard().get<NoIccard>().Wcard(wdata, track); }
void close_com() { iccard().get<NoIccard>().close_com(); }

short readcard(short port, short track, QString &data1, QString &data2, short model, short cmto)
{
    return ghc715().get<NoGhc715>().readcard(port, track, data1, data2, model, cmto);
}
short writecard(short port, short track, QString &data1, QString &data2, short model, short cmto)
{
    return ghc715().get<NoGhc715>().writecard(port, track, data1, data2, model, cmto);
}

long skinit(const QString &ahost, const QString &auser, const QString &apass, long aproxymode,
            const QString &aproxyhost, long aproxyport, const QString &aproxyuser,
            const QString &aproxypass)
{
    return msdp().get<NoMsdp>().SkInit(ahost, auser, apass, aproxymode, aproxyhost, aproxyport,
                                       aproxyuser, aproxypass);
}
long sklogout() { return msdp().get<NoMsdp>().SkLogout(); }
long skmultisend(long acontenttype, const QString &atime, const QString &aexno,
                 const QString &amobilelist, const QString &amsg, QString &asuccesslist,
                 QString &afailurelist, long &asuccbufsize, long &afailbufsize)
{
    return msdp().get<NoMsdp>().SkMultiSend(acontenttype, atime, aexno, amobilelist, amsg,
                                            asuccesslist, afailurelist, asuccbufsize,
                                            afailbufsize);
}
long skqueryaccu(long &afreepointsr) { return msdp().get<NoMsdp>().SkQueryAccu(afreepointsr); }
long skcheckcontent(const QString &amsg, QString &aerrortext)
{
    return msdp().get<NoMsdp>().SkCheckContent(amsg, aerrortext);
}

bool encryptstringfun1(QString &inbuffer, QString &keystr, QString &outbuffer)
{
    return cipher().get(make_string_cipher).EncryptStringFun1(inbuffer, keystr, outbuffer);
}
bool decryptstringfun1(QString &inbuffer, QString &keystr, QString &outbuffer)
{
    return cipher().get(make_string_cipher).DecryptStringFun1(inbuffer, keystr, outbuffer);
}
