#pragma once
// The SMS gateway client: the outside library `MSDP.dll` of the SMS window (SkInit,
// SkQueryAccu, SkCheckContent, SkMultiSend, SkLogout), spoken over HTTP, or over TLS when the
// server is given as "https://HOST", to a gateway of the shop's provider, directly or through
// an HTTP proxy. The protocol is described at the top of gateway_client.cpp and in the README;
// tools/smsgw plays a gateway on this machine.
//
// Every call blocks the calling script until the gateway has answered or the wait has run
// out; meanwhile the windows are repainted and timers run, but no key or click reaches them.
// A call made while another one waits (a window's timer, say) is refused at once with
// gateway_code::busy and changes nothing of the waiting call or of the session.
// Results: 0 success; 1 to 10000 the gateway's own codes (the rows of table `sms_code`);
// above 10000 the client's codes for trouble on the way (gateway_code below).
//
// The account password goes to the gateway with every login: over "https://" encrypted and to
// a gateway whose certificate the system trusts, over plain HTTP readable by anyone on the way.
#include "core/outside.h"

#include <memory>

namespace gateway_code {
// The gateway (or the proxy in front of it) cannot be reached: no such host, nobody listening.
inline constexpr long unreachable = 10001;
// No complete answer came within the wait.
inline constexpr long no_answer = 10002;
// The connection broke off, or the answer is not one of the protocol's.
inline constexpr long broken = 10003;
// No session: not logged in, or the gateway has ended the session.
inline constexpr long not_logged_in = 10004;
// The proxy refused its user name or password.
inline constexpr long proxy_refused = 10005;
// Another call of this program is still waiting for the gateway; this one was not made.
inline constexpr long busy = 10006;
} // namespace gateway_code

// The codes the gateway answers with below 10001, each with the text the operator sees; the
// delivered table `sms_code` holds exactly these rows.
struct GatewayCodeText {
    long code;
    const char *text;
};
inline constexpr GatewayCodeText gateway_code_texts[] = {
    {1, "用户名或密码错误"},
    {2, "账户余额不足"},
    {3, "账户已被停用"},
    {4, "短信内容为空或过长"},
    {5, "短信内容含有禁止发送的词语"},
    {6, "手机号码为空或格式错误"},
    {7, "手机号码个数超过限制"},
    {8, "定时发送时间格式错误"},
    {10, "服务器忙，请稍后再试"},
};

// How long one request may take, from connecting to the last byte of its answer.
inline constexpr int kGatewayWaitMs = 15000;
// The largest answer body the protocol allows; a larger one is not understood (broken). It
// holds the lists of a send of 1000 numbers many times over.
inline constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

// The failure list of a send whose outcome could not be learned (its answer was lost twice,
// or not understood): this text, then the numbers of the request. The gateway may have sent
// them, so they are never named in the success list, and must not be sent again blindly.
inline const QString kOutcomeUnknown = QStringLiteral("结果未知(可能已发送,请到短信平台查询后再补发):");

// A client that waits at most `wait_ms` for each answer.
std::unique_ptr<MsdpLibrary> make_gateway_client(int wait_ms = kGatewayWaitMs);
