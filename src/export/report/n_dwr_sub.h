#pragma once
// Report units of one export. Positions in a report definition are in the report's unit kind
// (0 layout units, 1 pixels, 2 thousandths of an inch, 3 thousandths of a centimetre). For
// each kind the x coefficient says how many report units make one character of sheet column
// width, and the y coefficient how many make one point of sheet row height. The kinds agree
// with each other: a report drawn in any kind gives the same sheet.
//
// Also fetches the system's temporary folder for the workbook writer.
#include <QString>
#include <QtGlobal>

class n_dwr_sub {
public:
    // Layout units: 32 to a character of column width, 5.1 to a point of row height.
    double id_x_coef_0 = 32.0;
    // Pixels: a layout unit is 7/32 of a pixel across and 1/4 of a pixel down.
    double id_x_coef_1 = 7.0;
    double id_x_coef_2 = 7.0 / 96.0 * 1000.0;
    double id_x_coef_3 = 7.0 / 96.0 * 2540.0;
    double id_cur_x_coef = 0;
    double id_y_coef_0 = 5.1;
    double id_y_coef_1 = 5.1 / 4.0;
    double id_y_coef_2 = 5.1 / 4.0 / 96.0 * 1000.0;
    double id_y_coef_3 = 5.1 / 4.0 / 96.0 * 2540.0;
    double id_cur_y_coef = 0;

    // The system's temporary folder, or "".
    QString of_gettemppath();
    // The coefficients of a unit kind; a kind outside 0 to 3 has those of kind 0.
    double of_get_coef_x(qint16 a_units) const;
    double of_get_coef_y(qint16 a_units) const;
    void of_set_cur_units(qint16 ai_units);
    double of_get_cur_coef_x() const { return id_cur_x_coef; }
    double of_get_cur_coef_y() const { return id_cur_y_coef; }
    // The current x coefficient over kind 0's: a kind-0 distance times this is the same
    // distance in the report's units.
    double of_get_conv_x() const { return of_get_cur_coef_x() / of_get_coef_x(0); }
    // Kind 0's y coefficient over the current one; 0 while no unit kind is set.
    double of_get_conv_y() const;
};
