#pragma once
// The text the operator sees for a gateway result code.
#include <QString>

// Above 10000 (the client's own codes for a gateway it could not talk to): "网络故障！返回错误码："
// and the code, without asking the database. Otherwise the `message` of the code's row in
// table `sms_code`, or "错误码:" and the code when there is no such row or the read fails.
// Shows nothing and changes nothing: the read is no work of its own to commit or roll back.
QString sms_code(long in_code);
