#pragma once

// The three menu bars. Each has one instance, built on first request and shared by every window
// that shows it: Menu (the application, every model window, the section window), MenuPlot (plot
// windows) and MenuData (data windows).
//
//   useMenuBar(&Menu::instance());
//   Menu::instance().item("Unitskms")->setChecked(true);

#include "framework/menubar.h"

namespace quorvel {

// The builders shared by the three bars; each bar differs in a few items.
class StandardMenuBar : public fw::MenuBar {
  protected:
    enum class Variant { Model, Plot, Data };
    explicit StandardMenuBar(Variant variant);

  private:
    void Untitled1(); // File
    void Untitled2(); // Edit
    void Untitled3(); // Units
    void View();      // View (plot bar only)
    void Untitled4(); // Window
    void Untitled5(); // Help
    Variant m_variant;
};

class Menu : public StandardMenuBar {
  public:
    static Menu& instance();

  private:
    Menu();
};

class MenuPlot : public StandardMenuBar {
  public:
    static MenuPlot& instance();
    // The bar if a window has used it, else null (it is built at its first use).
    static MenuPlot* ifBuilt();

  private:
    MenuPlot();
};

class MenuData : public StandardMenuBar {
  public:
    static MenuData& instance();
    // The bar if a window has used it, else null (it is built at its first use).
    static MenuData* ifBuilt();

  private:
    MenuData();
};

} // namespace quorvel
