#pragma once
// Functions of outside libraries, under the names the scripts call them by.
//
// Each library is a C++ interface whose implementation is bound at its first call, never at
// start: a missing reader, SMS or cipher library does not stop the program, only its calls
// fail. A subsystem (or a test) names the implementation with provide_...(); without one the
// call binds to the program's own: the card reader to its serial back end (a missing reader
// is an error code), the SMS gateway to its HTTP client (an unreachable gateway is a code
// above 10000), the cipher to string_cipher.h.
// Texts cross as QString; the libraries themselves deal with their code page.
#include "core/reader_library.h"

#include <QString>
#include <functional>
#include <memory>

// --- Operating system -------------------------------------------------------------------

// keybd_event is the runtime's own (rt::keybd_event in runtime/keyboard.h): a key event for
// the control that has the focus, flags 0 press, 2 release.
// Changes the process's current folder; relative file names resolve against it afterwards.
bool setcurrentdirectorya(QString &lpsdir);
// The process's current folder as the text that names it: the start builds every path of the
// working folder from it and goes back to it by it. False, with why in `*why` (the name with
// each byte that is no UTF-8 shown as \xNN), when no text names the folder: a name in another
// code page (a folder unpacked from an archive made elsewhere) would be read with those bytes
// replaced, and every file of the working folder looked for in another folder or in none.
bool getcurrentfolder(QString *folder, QString *why);
// Fills `lpbuffer` with the temporary folder, ending in a separator; returns its length.
unsigned long gettemppath(unsigned long nbufferlength, QString &lpbuffer);
// The spreadsheet export in the program reaches these two and the global current_dir by name,
// through the runtime's function registry (it does not link against this library):
//   rt::function<bool(QString &)>("setcurrentdirectorya")
//   rt::function<unsigned long(unsigned long, QString &)>("gettemppath")
//   rt::function<QString()>("current_dir")

// --- Card reader, both families (三晶、索利克 and 金诚信71X系列) ---------------------------
// The interfaces, their result codes and the serial back end that is bound when no other
// implementation is provided live in core/reader_library.h.

void provide_iccard(std::function<std::unique_ptr<IccardLibrary>()> factory);

short init_com(const QString &sett);
short rcard(QString &rdata, short track);
short wcard(QString &wdata, short track);
void close_com();

void provide_ghc715(std::function<std::unique_ptr<Ghc715Library>()> factory);

short readcard(short port, short track, QString &data1, QString &data2, short model, short cmto);
short writecard(short port, short track, QString &data1, QString &data2, short model, short cmto);

// --- SMS gateway client ---------------------------------------------------------------

class MsdpLibrary {
public:
    virtual ~MsdpLibrary() = default;
    // 0 = success; any other value is a gateway code (above 10000: not logged in or no network).
    virtual long SkInit(const QString &ahost, const QString &auser, const QString &apass,
                        long aproxymode, const QString &aproxyhost, long aproxyport,
                        const QString &aproxyuser, const QString &aproxypass) = 0;
    virtual long SkLogout() = 0;
    virtual long SkMultiSend(long acontenttype, const QString &atime, const QString &aexno,
                             const QString &amobilelist, const QString &amsg,
                             QString &asuccesslist, QString &afailurelist,
                             long &asuccbufsize, long &afailbufsize) = 0;
    virtual long SkQueryAccu(long &afreepointsr) = 0;
    virtual long SkCheckContent(const QString &amsg, QString &aerrortext) = 0;
};
void provide_msdp(std::function<std::unique_ptr<MsdpLibrary>()> factory);
// The gateway used when none is provided; the SMS subsystem sets its HTTP client here when the
// program loads.
void set_default_msdp(std::function<std::unique_ptr<MsdpLibrary>()> factory);

long skinit(const QString &ahost, const QString &auser, const QString &apass, long aproxymode,
            const QString &aproxyhost, long aproxyport, const QString &aproxyuser,
            const QString &aproxypass);
long sklogout();
long skmultisend(long acontenttype, const QString &atime, const QString &aexno,
                 const QString &amobilelist, const QString &amsg, QString &asuccesslist,
                 QString &afailurelist, long &asuccbufsize, long &afailbufsize);
long skqueryaccu(long &afreepointsr);
long skcheckcontent(const QString &amsg, QString &aerrortext);

// --- String cipher ------------------------------------------------------------------------
// Without a provided library the calls bind to the program's own cipher (string_cipher.h).

class CipherLibrary {
public:
    virtual ~CipherLibrary() = default;
    // true = outbuffer holds the result.
    virtual bool EncryptStringFun1(QString &inbuffer, QString &keystr, QString &outbuffer) = 0;
    virtual bool DecryptStringFun1(QString &inbuffer, QString &keystr, QString &outbuffer) = 0;
};
void provide_cipher(std::function<std::unique_ptr<CipherLibrary>()> factory);

bool encryptstringfun1(QString &inbuffer, QString &keystr, QString &outbuffer);
bool decryptstringfun1(QString &inbuffer, QString &keystr, QString &outbuffer);
