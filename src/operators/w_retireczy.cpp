/*
 * The shared operator state window, built with this window's title, prompt and
 * oper_flag::disabled.
 */
#include "operators/w_retireczy.h"

#include "operators/oper.h"

RT_REGISTER_WINDOW(w_retireczy);

w_retireczy::w_retireczy()
    : oper_state_window({QStringLiteral(" :::停用操作员::: "), QStringLiteral("请输入停用操作代码"), 667,
                         oper_flag::disabled, QStringLiteral("停用操作员 ")})
{
}
