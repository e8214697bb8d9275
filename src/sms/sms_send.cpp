/*
 * Sends one page's message to its chosen list. sms_send refuses an empty list or text and has the
 * gateway check the text. It then walks the items through split_item and calls skmultisend once
 * per member or once per batch, writing each call's lists through ResultFiles and reporting
 * progress. The first failing call ends the run with the sms_code text of its code, while a
 * complete run reads the balance for show_balance before the closing box. split_item and
 * with_salutation only shape each member's number and message.
 */
#include "sms/sms_send.h"

#include "core/outside.h"
#include "sms/sms_code.h"
#include "sms/result_files.h"
#include "runtime/messagebox.h"

namespace {

// Content type of a plain text message.
constexpr long kContentType = 101;
// What the result buffers and the content check's reason hold before the first call.
constexpr int kBufferSize = 1024;

// The content check's refusal: a session or network trouble, or a text the gateway refuses.
void refuse_text(long ret, const QString &aerrortext)
{
    // Above 10000 the client could not reach the gateway or keep the session, so the gateway's
    // reason buffer is not shown; otherwise the reason is followed by the code.
    if (ret > 10000)
        rt::messagebox(QStringLiteral("发送短信失败"),
                       QStringLiteral("短信用户未登录或登录超时！或网络故障！返回错误码：") + QString::number(ret));
    else
        rt::messagebox(QStringLiteral("短信内容非法！"), aerrortext + QString::number(ret));
}

} // namespace

Recipient split_item(const QString &item)
{
    const QString t = item.trimmed();
    Recipient r;
    const qsizetype first = t.indexOf(QLatin1Char('|'));
    const qsizetype last = t.lastIndexOf(QLatin1Char('|'));
    if (first < 0) {
        r.number = t;
        return r;
    }
    r.number = t.left(first);
    // One bar gives no name: "138|男" is number "138" and sex "男". Inner bars stay in the name:
    // "138|A|B|女" gives name "A|B" and sex "女".
    r.name = last > first ? t.mid(first + 1, last - first - 1) : QString();
    r.sex = last > first ? t.mid(last + 1) : t.mid(first + 1);
    return r;
}

QString with_salutation(const Recipient &r, const QString &text)
{
    QString title = QStringLiteral(":");
    // Name "A" with sex "女" gives "A女士:" followed by the trimmed text; an empty sex gives "A:".
    if (r.sex == QStringLiteral("男")) title = QStringLiteral("先生:");
    else if (r.sex == QStringLiteral("女")) title = QStringLiteral("女士:");
    return r.name + title + text.trimmed();
}

bool sms_send(const SendJob &job, const std::function<void(const QString &)> &show_balance,
              const std::function<void(int, int)> &progress)
{
    ResultFiles files;   // both emptied now, both closed on every way out
    // Every skmultisend gets these buffers and sizes by reference, and each call's lists are
    // written exactly as the client leaves them.
    QString succ_buf(kBufferSize, QLatin1Char(' ')), fail_buf(kBufferSize, QLatin1Char(' '));
    QString aerrortext(kBufferSize, QLatin1Char(' '));
    long succ_buf_size = kBufferSize, fail_buf_size = kBufferSize;
    const int count = int(job.items.size());
    const QString text = job.text.trimmed();

    if (count == 0) {
        files.close();
        rt::messagebox(QStringLiteral("提示！"), QStringLiteral("没有可发送的手机信息！"));
        return false;
    }
    auto refuse_empty = [&] {
        files.close();
        rt::messagebox(QStringLiteral("提示！"), QStringLiteral("没有可发送的短信信息！"));
        return false;
    };
    if (job.style == SendStyle::Birthday && text.isEmpty()) return refuse_empty();
    // The check sees the text as typed. For the batch pages an empty text is refused only after
    // this check, so a lost session or network trouble is reported first.
    long ret = skcheckcontent(job.text, aerrortext);
    if (ret != 0) {
        files.close();
        refuse_text(ret, aerrortext);
        return false;
    }
    if (text.isEmpty()) return refuse_empty();
    // Without scheduling, no send time goes to the gateway.
    const QString v_attime = job.scheduled ? job.time.trimmed() : QString();
    if (job.style == SendStyle::Birthday) {
        // The text is checked once more right before the members are sent; a refusal sends
        // nobody.
        aerrortext = QString(kBufferSize, QLatin1Char(' '));
        ret = skcheckcontent(job.text, aerrortext);
        if (ret != 0) {
            files.close();
            rt::messagebox(QStringLiteral("短信内容非法！"), aerrortext);
            return false;
        }
    }

    auto failed = [&](long code) {
        files.close();
        rt::messagebox(QStringLiteral("发送短信失败！"), sms_code(code));
        return false;
    };
    const bool per_member = job.salutation || job.style == SendStyle::Birthday;
    QString batch;
    for (int i = 1; i <= count; ++i) {
        const Recipient r = split_item(job.items[i - 1]);
        if (per_member) {
            // The salutation message trims the text itself; without a salutation, the birthday
            // page sends the already trimmed text.
            const QString message = job.salutation ? with_salutation(r, job.text) : text;
            ret = skmultisend(kContentType, v_attime, QString(), r.number, message, succ_buf, fail_buf,
                              succ_buf_size, fail_buf_size);
            // The birthday page writes what a failed call returned too; the other pages
            // write nothing for a member whose call failed.
            if (ret == 0 || job.style == SendStyle::Birthday) files.write(succ_buf, fail_buf);
            if (ret != 0) return failed(ret);
            if (progress) progress(i, count);
            continue;
        }
        batch += r.number + QStringLiteral("\r\n");
        // A batch goes out at every 50th item and after the last one. For example, 120 items give
        // calls after items 50, 100 and 120, and the last call holds 20 numbers, each ended by CR
        // LF.
        if (i % kBatchSize != 0 && i != count) continue;
        ret = skmultisend(kContentType, v_attime, QString(), batch, text, succ_buf, fail_buf, succ_buf_size,
                          fail_buf_size);
        // Written before the code is checked, so a failed batch's lists still reach the files.
        files.write(succ_buf, fail_buf);
        if (ret != 0) return failed(ret);
        batch.clear();
        if (progress) progress(i, count);
    }
    files.close();

    long v_fee = 0;
    // A failed balance read puts an empty label rather than a figure.
    show_balance(skqueryaccu(v_fee) == 0 ? QString::number(v_fee) + QStringLiteral(" 点") : QString());
    rt::messagebox(QStringLiteral("提示！"), QStringLiteral("发送短信完成！"));
    return true;
}
