/*
 * The shared operator state window, built with this window's title, prompt and oper_flag::active.
 */
#include "operators/w_reuseczy.h"

#include "operators/oper.h"

RT_REGISTER_WINDOW(w_reuseczy);

w_reuseczy::w_reuseczy()
    : oper_state_window({QStringLiteral(" :::启用操作员::: "), QStringLiteral("请输入启用操作代码"), 677,
                         oper_flag::active, QStringLiteral("启用操作员 ")})
{
}
