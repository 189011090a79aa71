#pragma once

// The cross-section window: the model of one model window drawn as coloured layer polygons with
// the geophones and both shots along the surface, and a status line that tells the depth of the
// interface nearest above or below the pointer.
//
// The model window makes it (ModelTable::OpenSectionWindow) and rebuilds its drawing through
// loadModelData() after every rewrite of its times and every change of the speed unit; the
// window keeps no model of its own.

#include "app/shell/standardmenuitems.h"
#include "core/plot/canvasmessage.h"
#include "core/plot/polygonthing.h"
#include "framework/window.h"

#include <QPointer>

class QLabel;

namespace quorvel {

class ModelTable;
class SectionCanvas;

class SectionWindow : public fw::Window, public StandardMenuItems<SectionWindow> {
    Q_OBJECT
  public:
    // A layer polygon of a section window: its four conversions are answered by the window's
    // canvas, so its pixel vertices always follow the canvas's current layout.
    class PolygonThing1 : public PolygonThing {
      public:
        // A polygon made at run time: defaults, the owner's conversions, index 0.
        explicit PolygonThing1(SectionWindow* owner);
        // The member that the window makes with its controls.
        PolygonThing1(SectionWindow* owner, int index);

        int Index = 0;

        SectionWindow* Window() const { return ownerWindow; }

      private:
        void _SetWindow(SectionWindow* w) { ownerWindow = w; }
        void applyDefaults();
        void attachHandlers();

        QPointer<SectionWindow> ownerWindow;
    };

    SectionWindow();
    ~SectionWindow() override;

    // The model window whose model is drawn; set by loadModelData once it has built the drawing.
    QPointer<ModelTable> myModelWindow;

    // ---- window building ----
    void Layout();
    void CreateControls();
    void _CreateControls0();

    // ---- controls ----
    SectionCanvas* mySectionCanvas() const { return m_canvas; }
    // The member of the window's polygon set with that index (only member 0 is kept).
    PolygonThing1* polygonThing1(int index) const { return index == 0 ? m_polygonThing1.get() : nullptr; }
    QLabel* MsgText() const { return m_msgText; }

    // ---- canvas events ----
    void mySectionCanvas_Open(SectionCanvas& canvas);
    void mySectionCanvas_message(SectionCanvas& canvas, const CanvasMessage& info);
    void mySectionCanvas_MouseExit(SectionCanvas& canvas);

    // ---- polygon conversions ----
    int PolygonThing1_ys(PolygonThing& polygon, double y);
    int PolygonThing1_xs(PolygonThing& polygon, double x);
    double PolygonThing1_ydata(PolygonThing& polygon, int y);
    double PolygonThing1_xdata(PolygonThing& polygon, int x);

    void AddMenuHandlers();
    void Event_EnableMenuItems() override;
    bool Event_CancelClose(bool quitting) override;

    // ---- menu commands ----
    bool _FilePrint_Action();
    bool _EditCopy_Action();
    bool _WindowData_Action();
    bool _WindowModel_Action();
    bool _WindowPlot_Action();
    bool _FileSaveModel_Action();

    // Rebuilds the whole drawing from the model window's model. False (and no model window
    // kept) when the model lacks a layer or geophone record it names.
    bool loadModelData(ModelTable* model);
    // The caption of copied, saved and printed sections, from the model window's title.
    void updateCaption(const QString& modelTitle);

  protected:
    void Event_Open() override;
    void Event_Close() override;

  private:
    // Closing: the model window forgets this window and keeps its place.
    void leaveModelWindow();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void layOutControls();

    QWidget* m_content = nullptr;
    SectionCanvas* m_canvas = nullptr;
    std::shared_ptr<PolygonThing1> m_polygonThing1;
    QLabel* m_msgText = nullptr;
};

} // namespace quorvel
