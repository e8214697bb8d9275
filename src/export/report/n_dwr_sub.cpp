/*
 * Fetches the temporary folder through a system call looked up by name at run time, and selects
 * unit coefficients. of_set_cur_units must run before the current-coefficient getters give
 * meaningful values, since those start at 0.
 */
#include "export/report/n_dwr_sub.h"

#include "runtime/functions.h"

QString n_dwr_sub::of_gettemppath()
{
    // The application's declaration of the system call, reached by name.
    const auto gettemppath = rt::function<unsigned long(unsigned long, QString &)>(QStringLiteral("gettemppath"));
    if (!gettemppath) return {};
    const unsigned long size = 200;
    QString buffer(int(size), u' ');
    const unsigned long length = gettemppath(size, buffer);
    // A length of 0 means the call failed, and more than size means the buffer was too small; both
    // give "".
    if (length == 0 || length > size) return {};
    return buffer.left(int(length));
}

double n_dwr_sub::of_get_coef_x(qint16 a_units) const
{
    switch (a_units) {
    case 1: return id_x_coef_1;
    case 2: return id_x_coef_2;
    case 3: return id_x_coef_3;
    default: return id_x_coef_0;
    }
}

double n_dwr_sub::of_get_coef_y(qint16 a_units) const
{
    switch (a_units) {
    case 1: return id_y_coef_1;
    case 2: return id_y_coef_2;
    case 3: return id_y_coef_3;
    default: return id_y_coef_0;
    }
}

void n_dwr_sub::of_set_cur_units(qint16 ai_units)
{
    id_cur_x_coef = of_get_coef_x(ai_units);
    id_cur_y_coef = of_get_coef_y(ai_units);
}

double n_dwr_sub::of_get_conv_y() const
{
    // Example: pixels give 5.1 / 1.275 = 4.
    return id_cur_y_coef == 0 ? 0 : of_get_coef_y(0) / id_cur_y_coef;
}
