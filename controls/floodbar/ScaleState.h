#pragma once
// The coordinate system of a control as the forms runtime keeps it: a mode
// (0 user, 1 twips, 2 points, 3 pixels, 4 characters, 5 inches,
// 6 millimetres, 7 centimetres) and the left, top, width and height of the
// control's inner area in that system.

namespace kvcontrols {

class ScaleState {
  public:
    int mode() const { return mode_; }
    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }

    // Sets a standard mode and recomputes the extent from the pixel size;
    // 0 keeps the current values as a user scale.
    void setMode(int mode, int pixelWidth, int pixelHeight, double dpiX, double dpiY);
    // Setting any extent makes the scale a user scale.
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    void setHeight(double v);

    // Pixel units per unit of `mode`; 0 for the user mode.
    static double unitsPerPixel(int mode, double dpi, bool horizontal);

  private:
    int mode_ = 1;
    double left_ = 0;
    double top_ = 0;
    double width_ = 5100;
    double height_ = 645;
};

} // namespace kvcontrols
