// The paint tool driven by mouse and key events on its canvas, its files, and the picture album
// handing it a picture.

#include "client/core/Globals.h"
#include "client/desk/DeskClock.h"
#include "client/desk/forms/TfrmDraw.h"
#include "client/desk/forms/TfrmPic.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Both ends are inclusive, because QRect::bottom() is top + height - 1: QRect(0, 0, 400, 100)
// scans rows 0 to 99. The match is exact, so a smoothed or JPEG-altered pixel does not count. The
// area is not clipped, so it has to lie inside the image.
int countOf(const QImage &image, const QRect &area, const QColor &colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

// Finds the entry by the colour stored as its item data. A colour the box does not hold gives
// index -1, which clears the selection instead of choosing a colour.
void pick(QComboBox *box, const QColor &colour)
{
    box->setCurrentIndex(box->findData(colour));
}

// One pixel that is not pure white is enough to make this false. A null image has no pixels, so 0
// == 0 and it counts as blank.
bool blank(const QImage &image)
{
    return countOf(image, image.rect(), Qt::white) == image.width() * image.height();
}

// Compares channel by channel for pixels that have been through JPEG, which is lossy. A difference
// of 39 passes and 40 fails; alpha is ignored.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

}  // namespace

// One form serves the whole run, and Qt Test calls the slots in declaration order. The pen colour
// survives New(), so order matters: shapes, polygon and the freehand test expect black without
// choosing it and have to stay ahead of selectionAndFill, which turns the pen red.
class PaintTest : public QObject {
    Q_OBJECT
private:
    TfrmDraw *draw = nullptr;
    // Holds the files the tests write, and is deleted with its contents when the test object is
    // destroyed.
    QTemporaryDir dir;
    // Texts of the message boxes raised since the last init(); tests check its size to prove that
    // a refusal was reported exactly once.
    QStringList messages;

    QWidget *canvas() { return draw->drawImg; }
    // The stop halfway makes a shape tool draw an intermediate band that it then has to remove:
    // from (100, 100) to (200, 160) the pointer passes (150, 130) first.
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(canvas(), button, {}, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), button, {}, to);
    }
    QColor at(int x, int y) { return draw->picture().pixelColor(x, y); }
    // Chooses the tool by clicking its image, so whatever the form does on a change of tool, such
    // as removing or filling a selection, happens as it would for a user. A failed QCOMPARE
    // returns from this helper, not from the calling test.
    void useTool(int tool)
    {
        QTest::mouseClick(draw->toolImage(tool), Qt::LeftButton);
        QCOMPARE(draw->tool(), tool);
    }

private slots:
    void initTestCase()
    {
        // Answers each message at once, so that no box waits for a user and stalls the run, and
        // keeps the text for the tests.
        ui::setMessageHandler([this](const ui::MessageRequest &r) {
            messages << r.text;
            return ui::Answer::Ok;
        });
        // Has a picture's extension but not its contents, so a refusal has to come from decoding.
        // Both saveAndOpen and album use it.
        QFile bad(dir.filePath(QStringLiteral("bad.jpg")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        draw = new TfrmDraw;
        draw->show();
        QVERIFY(QTest::qWaitForWindowExposed(draw));
        // The tests use fixed coordinates: shapes scans 400 columns and polygon reads pixel (300,
        // 300), so a smaller drawing would put them outside the image.
        QVERIFY(draw->picture().width() > 400 && draw->picture().height() > 300);
    }
    // Qt Test runs this before each test. It resets the drawing and the messages, but not the pen
    // colour, so a test that follows a colour change has to pick its own.
    void init()
    {
        draw->New();
        messages.clear();
        QVERIFY(blank(draw->picture()));
    }
    void cleanupTestCase() { delete draw; }

    // Shapes are drawn as rubber bands in not-xor mode while the mouse moves and in the pen
    // colour on release: no trace of the intermediate bands is left.
    void shapes()
    {
        useTool(TfrmDraw::Line);
        drag({100, 100}, {200, 100});
        QCOMPARE(at(150, 100), QColor(Qt::black));
        QCOMPARE(at(100, 100), QColor(Qt::black));
        // Rows 0 to 99 here and 101 to 200 below have to be free of black, which leaves row 100
        // alone for the line.
        QCOMPARE(countOf(draw->picture(), QRect(0, 0, 400, 100), Qt::black), 0);
        QCOMPARE(countOf(draw->picture(), QRect(0, 101, 400, 100), Qt::black), 0);

        draw->New();
        useTool(TfrmDraw::Rectangle);
        drag({100, 100}, {200, 160});
        QCOMPARE(at(100, 130), QColor(Qt::black));
        // The right edge is exclusive: a drag from x = 100 to 200 paints columns 100 to 199, so
        // 199 is black and 200 stays white.
        QCOMPARE(at(199, 130), QColor(Qt::black));
        QCOMPARE(at(200, 130), QColor(Qt::white));
        QCOMPARE(at(150, 130), QColor(Qt::white));
        QCOMPARE(at(150, 130 / 2 + 50), QColor(Qt::white));  // the band through the midpoint is gone
        QCOMPARE(countOf(draw->picture(), QRect(0, 0, 99, 99), Qt::black), 0);

        for (int tool : {int(TfrmDraw::Circular), int(TfrmDraw::Round)}) {
            draw->New();
            useTool(tool);
            drag({100, 100}, {200, 160});
            QCOMPARE(at(100, 130), QColor(Qt::black));
            QCOMPARE(at(100, 100), QColor(Qt::white));  // corners are rounded off
            QCOMPARE(countOf(draw->picture(), QRect(100, 100, 100, 60), Qt::black) > 100, true);
        }
    }

    // Each left press after the first continues from the last corner; a right press ends it.
    void polygon()
    {
        useTool(TfrmDraw::Polygon);
        drag({50, 50}, {150, 50});
        // The press is deliberately far from the last corner. The new side still has to run from
        // (150, 50) to the release point (150, 100), passing (150, 75), and leave (300, 300)
        // untouched.
        QTest::mousePress(canvas(), Qt::LeftButton, {}, {300, 300});
        QTest::mouseMove(canvas(), {150, 100});
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, {150, 100});
        QCOMPARE(at(100, 50), QColor(Qt::black));
        QCOMPARE(at(150, 75), QColor(Qt::black));
        QCOMPARE(at(300, 300), QColor(Qt::white));
        QTest::mouseClick(canvas(), Qt::RightButton, {}, {400, 400});
        // Were the old polygon still open, a side from its last corner (150, 100) down to (150,
        // 200) would blacken (150, 150).
        drag({50, 200}, {150, 200});
        QCOMPARE(at(100, 200), QColor(Qt::black));
        QCOMPARE(at(150, 150), QColor(Qt::white));  // nothing joins the old polygon
    }

    void freehandSprayEraserAndWidth()
    {
        draw->ComboBox1->setCurrentText(QStringLiteral("5"));
        QCOMPARE(draw->penWidth(), 5);
        // Text that is not a number leaves the previous width in force.
        draw->ComboBox1->setCurrentText(QStringLiteral("wide"));
        QCOMPARE(draw->penWidth(), 5);
        useTool(TfrmDraw::Pen);
        // Pointer (116, 84) puts the tip at (100, 100). At width 5 the stroke spans rows 98 to
        // 102, so the second check below reads its outermost row.
        drag({116, 84}, {216, 84});  // the pen's tip is 16 left and 16 below the pointer
        QCOMPARE(at(150, 100), QColor(Qt::black));
        QCOMPARE(at(150, 102), QColor(Qt::black));

        useTool(TfrmDraw::Eraser);
        draw->ComboBox1->setCurrentText(QStringLiteral("10"));
        // Pointer (135, 77) puts the corner at (140, 100), and the drag carries it to (160, 100).
        // That wipes x = 150 but does not reach x = 120, where the stroke has to survive.
        drag({135, 77}, {155, 77});  // the eraser's corner is 5 right and 23 below the pointer
        QCOMPARE(at(150, 100), QColor(Qt::white));
        QCOMPARE(at(120, 100), QColor(Qt::black));

        draw->New();
        draw->ComboBox1->setCurrentText(QStringLiteral("1"));
        useTool(TfrmDraw::SprayGun);
        QTest::mousePress(canvas(), Qt::LeftButton, {}, {300, 275});
        QTest::mouseMove(canvas(), {300, 275});
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, {300, 275});
        // The number of dots is checked as a range, not a fixed value. Comparing it with the count
        // over the whole picture then proves that no dot fell outside the 11 by 11 square starting
        // 25 below the pointer.
        const int dots = countOf(draw->picture(), QRect(300, 300, 11, 11), Qt::black);
        QVERIFY(dots > 5 && dots <= 32);
        QCOMPARE(countOf(draw->picture(), draw->picture().rect(), Qt::black), dots);
    }

    // The paint bucket fills as it is dragged, or fills a shown selection exactly; the selection
    // frame disappears when another tool is chosen.
    void selectionAndFill()
    {
        draw->ColorGrid1->show();
        // A click in the grid has to set the pen and also move the colour box to the same colour.
        QTest::mouseClick(draw->ColorGrid1, Qt::LeftButton, {}, draw->ColorGrid1->cellRect(9).center());
        QCOMPARE(draw->penColor(), QColor(Qt::red));
        QCOMPARE(draw->ColorBox1->selected(), QColor(Qt::red));

        useTool(TfrmDraw::Select);
        drag({100, 100}, {200, 150});
        QVERIFY(draw->selectionShown());
        // The selection frame is painted into the picture itself, so it has to be taken out again
        // when the selection ends, or it would remain in the drawing.
        QVERIFY(!blank(draw->picture()));
        useTool(TfrmDraw::Line);
        QVERIFY(!draw->selectionShown());
        QVERIFY(blank(draw->picture()));

        useTool(TfrmDraw::Select);
        drag({100, 100}, {200, 150});
        useTool(TfrmDraw::PaintBucket);
        // The click is far outside the selection, which shows that the selection and not the
        // pointer decides what is filled: columns 100 to 199 and rows 100 to 149, 5000 pixels.
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, {400, 400});
        QVERIFY(!draw->selectionShown());
        QCOMPARE(countOf(draw->picture(), draw->picture().rect(), Qt::red), 100 * 50);
        QCOMPARE(at(100, 100), QColor(Qt::red));
        QCOMPARE(at(200, 150), QColor(Qt::white));

        // With the bucket chosen over a shown selection, another tool fills it.
        draw->New();
        useTool(TfrmDraw::Select);
        drag({10, 10}, {30, 40});
        useTool(TfrmDraw::PaintBucket);
        QVERIFY(draw->selectionShown());
        useTool(TfrmDraw::Line);
        QVERIFY(!draw->selectionShown());
        QCOMPARE(countOf(draw->picture(), draw->picture().rect(), Qt::red), 20 * 30);

        draw->New();
        useTool(TfrmDraw::PaintBucket);
        // With no selection shown, the bucket fills the dragged rectangle, again without its right
        // and bottom edges: 10 by 20 pixels.
        drag({10, 10}, {20, 30});
        QCOMPARE(countOf(draw->picture(), draw->picture().rect(), Qt::red), 10 * 20);
    }

    // The colour 26 below and 3 right of the pointer becomes the pen's; the box stays.
    void getColor()
    {
        pick(draw->ColorBox1, Qt::red);
        useTool(TfrmDraw::PaintBucket);
        drag({50, 50}, {60, 60});
        // Moves the pen away from red, so that finding it red afterwards can only come from the
        // picked pixel.
        pick(draw->ColorBox1, Qt::blue);
        QCOMPARE(draw->penColor(), QColor(Qt::blue));
        useTool(TfrmDraw::GetColor);
        // Pointer (52, 28) reads pixel (55, 54), inside the red block that spans 50 to 59 both
        // ways.
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, {52, 28});
        QCOMPARE(draw->penColor(), QColor(Qt::red));
        QCOMPARE(draw->ColorBox1->selected(), QColor(Qt::blue));
    }

    // Two typed lines land 20 pixels apart once the mouse moves onto the tool panel.
    void text()
    {
        // getColor leaves the pen red and the box on blue, so the colour is set afresh.
        pick(draw->ColorBox1, Qt::black);
        useTool(TfrmDraw::Text);
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, {100, 200});
        QVERIFY(draw->Memo1->isVisible());
        QTest::keyClicks(draw->Memo1, QStringLiteral("Hello"));
        QTest::keyClick(draw->Memo1, Qt::Key_Return);
        QTest::keyClicks(draw->Memo1, QStringLiteral("World"));
        // While typing, the text exists only in the memo; the picture changes when the mouse
        // reaches the panel.
        QVERIFY(blank(draw->picture()));
        QTest::mouseMove(draw->Panel1, {10, 300});
        QVERIFY(!draw->Memo1->isVisible());
        // Counts what is no longer white instead of looking for black, since smoothed glyphs need
        // not contain pure black. The strips are 20 rows each: Hello from 200, World from 220, and
        // nothing from 240.
        QVERIFY(countOf(draw->picture(), QRect(100, 200, 60, 20), Qt::white) < 60 * 20);
        QVERIFY(countOf(draw->picture(), QRect(100, 220, 60, 20), Qt::white) < 60 * 20);
        QCOMPARE(countOf(draw->picture(), QRect(100, 240, 60, 20), Qt::white), 60 * 20);
    }

    void zoom()
    {
        const int width = draw->drawImg->width();
        useTool(TfrmDraw::ZoomOut);
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, {5, 5});
        QCOMPARE(draw->drawImg->width(), width / 2);
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, {5, 5});
        QCOMPARE(draw->drawImg->width(), width / 2 / 2);
        useTool(TfrmDraw::ZoomIn);
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, {5, 5});
        // Halving is integer division, so an odd width is not regained: 801 goes to 400, then 200,
        // and back to 400. The expected value repeats the same steps for that reason.
        QCOMPARE(draw->drawImg->width(), width / 2 / 2 * 2);
        QVERIFY(blank(draw->picture()));
    }

    // A drawing made with the tools is saved as a bitmap and a JPEG; both reopen at the same
    // size, the bitmap with the same pixels. A file that does not decode changes nothing.
    void saveAndOpen()
    {
        pick(draw->ColorBox1, Qt::darkGreen);
        useTool(TfrmDraw::Rectangle);
        drag({20, 20}, {120, 90});
        useTool(TfrmDraw::Circular);
        drag({200, 40}, {260, 140});
        useTool(TfrmDraw::PaintBucket);
        drag({20, 100}, {80, 160});
        // A copy held by value, so it still has the finished drawing after New() and Open()
        // replace the form's picture.
        const QImage drawn = draw->picture();
        // Given without an extension, to show that Save() adds .bmp itself.
        const QString bmp = dir.filePath(QStringLiteral("drawing"));
        ui::setNextFileName(bmp);
        draw->Save();
        const QString jpg = dir.filePath(QStringLiteral("drawing.jpg"));
        ui::setNextFileName(jpg);
        draw->Export();
        QVERIFY(QFile::exists(bmp + QStringLiteral(".bmp")));

        draw->New();
        ui::setNextFileName(bmp + QStringLiteral(".bmp"));
        draw->Open();
        QCOMPARE(draw->picture().size(), drawn.size());
        QCOMPARE(draw->drawImg->size(), drawn.size());
        QVERIFY(draw->picture() == drawn);

        draw->New();
        ui::setNextFileName(jpg);
        draw->Open();
        QCOMPARE(draw->picture().size(), drawn.size());
        // Pixel (50, 130) is the middle of the filled block, away from edges where JPEG blurs
        // colours; even there the match is approximate.
        QVERIFY(near(draw->picture().pixelColor(50, 130), QColor(Qt::darkGreen)));

        const QString bad = dir.filePath(QStringLiteral("bad.jpg"));
        const QImage before = draw->picture();
        ui::setNextFileName(bad);
        draw->Open();
        // Messages have gathered since init(), so a count of one also shows that the saves and the
        // two good opens raised none.
        QCOMPARE(messages.size(), 1);
        QVERIFY(draw->picture() == before);
    }

    // Three pictures added, shown as thumbnails, one handed to the paint tool, where it floats
    // over a cleared drawing until a double click places it.
    void album()
    {
        // The album puts the date in front of the names of the files it copies, so the clock is
        // fixed to make those names predictable.
        desk::setNowSource([] { return QDateTime(QDate(2008, 12, 14), QTime(9, 0)); });
        // Paths are built by plain concatenation, as in AppDir + "pic", so the closing slash is
        // required. It is set before the album is created.
        AppDir = dir.filePath(QStringLiteral("prog")) + QLatin1Char('/');
        QDir().mkpath(AppDir + QStringLiteral("pic"));
        QDir().mkpath(dir.filePath(QStringLiteral("src/sub")));
        const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
        QStringList sources;
        for (int i = 0; i < 3; ++i) {
            QImage picture(60, 40, QImage::Format_RGB32);
            picture.fill(colours[i]);
            sources << dir.filePath(QStringLiteral("src/sub/holiday%1.jpg").arg(i));
            QVERIFY(picture.save(sources.last(), "JPEG", 95));
        }
        // Declared before the album, whose callback holds a reference to it, so that it outlives
        // the album.
        QList<QImage> inserted;
        TfrmPic album([&inserted](const QImage &picture) { inserted << picture; });
        album.show();
        QCOMPARE(album.DrawGrid1->rowCount(), 1);
        album.DrawGrid1->setCurrentCell(0, 0);
        // The selected cell of an empty album holds no picture, so the callback must not run.
        album.BitBtn4Click();
        QVERIFY(inserted.isEmpty());
        for (const QString &source : sources) {
            ui::setNextFileName(source);
            album.BitBtn2Click();
        }
        QCOMPARE(album.pictures().size(), size_t(3));
        QVERIFY(QFile::exists(AppDir + QStringLiteral("pic/2008-12-14holiday0.jpg")));
        // The same name a second time makes a new file beside the first.
        const qint64 firstSize = QFileInfo(AppDir + QStringLiteral("pic/2008-12-14holiday0.jpg")).size();
        ui::setNextFileName(sources[0]);
        album.BitBtn2Click();
        QVERIFY(QFile::exists(AppDir + QStringLiteral("pic/2008-12-14holiday0-2.jpg")));
        QCOMPARE(QFileInfo(AppDir + QStringLiteral("pic/2008-12-14holiday0.jpg")).size(), firstSize);
        QCOMPARE(album.pictures().size(), size_t(4));
        // Deletes the file behind the album's back. The list held four pictures and has to be back
        // at three below, although the add in between is refused.
        QFile::remove(AppDir + QStringLiteral("pic/2008-12-14holiday0-2.jpg"));
        // A file that is no picture is refused and nothing is copied.
        ui::setNextFileName(dir.filePath(QStringLiteral("bad.jpg")));
        album.BitBtn2Click();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(QDir(AppDir + QStringLiteral("pic")).entryList(QDir::Files).size(), 3);
        QCOMPARE(album.pictures().size(), size_t(3));

        QVERIFY(QTest::qWaitForWindowExposed(&album));
        // The cells have to show the pictures in file name order, holiday0 to holiday2, which is
        // the order of the colours.
        const QImage thumbs = album.DrawGrid1->viewport()->grab().toImage();
        for (int c = 0; c < 3; ++c)
            QVERIFY(near(thumbs.pixelColor(album.DrawGrid1->visualRect(album.DrawGrid1->model()->index(0, c)).center()),
                         colours[c]));

        // "Insert picture" through the album: the drawing is cleared, the blue picture floats.
        useTool(TfrmDraw::Line);
        // Puts something on the drawing, so that finding it blank afterwards proves it was
        // cleared.
        drag({300, 300}, {350, 300});
        // Stands in for a user at the album: a second album over the same folder picks cell 2, the
        // blue picture, and hands it over before the opener returns.
        draw->setAlbumOpener([](QWidget *, std::function<void(const QImage &)> insert) {
            TfrmPic chooser(std::move(insert));
            chooser.DrawGrid1->setCurrentCell(0, 2);
            chooser.BitBtn4Click();
        });
        draw->InsertPicture();
        QCOMPARE(draw->tool(), int(TfrmDraw::Select));
        QVERIFY(blank(draw->picture()));
        QVERIFY(draw->img->isVisible());
        QCOMPARE(draw->img->size(), QSize(60, 40));
        // Dragging from (10, 10) to (40, 30) inside the picture shifts it by (30, 20). The
        // position expected below equals that shift, so the picture has to start at the canvas
        // origin.
        QTest::mousePress(draw->img, Qt::LeftButton, {}, {10, 10});
        QTest::mouseMove(draw->img, {40, 30});
        QTest::mouseRelease(draw->img, Qt::LeftButton, {}, {40, 30});
        const QPoint placedAt = draw->img->pos() - draw->drawImg->pos();
        QCOMPARE(placedAt, QPoint(30, 20));
        QTest::mouseDClick(draw->img, Qt::LeftButton, {}, {5, 5});
        QVERIFY(!draw->img->isVisible());
        // Half of 60 by 40 added to the position gives the centre, (60, 40). The next check reads
        // (28, 18), just outside the corner, which has to stay white.
        QVERIFY(near(at(placedAt.x() + 30, placedAt.y() + 20), Qt::blue));
        QCOMPARE(at(placedAt.x() - 2, placedAt.y() - 2), QColor(Qt::white));

        // "Add directory" copies the JPEG files of a folder, nothing else.
        QFile(dir.filePath(QStringLiteral("src/sub/notes.txt"))).open(QIODevice::WriteOnly);
        // A day later the same three sources get new names, so their copies join the three already
        // there and make six. The text file must not become a seventh.
        desk::setNowSource([] { return QDateTime(QDate(2008, 12, 15), QTime(9, 0)); });
        ui::setNextFileName(dir.filePath(QStringLiteral("src/sub")));
        album.BitBtn1Click();
        QCOMPARE(QDir(AppDir + QStringLiteral("pic")).entryList(QDir::Files).size(), 6);
        QVERIFY(QFile::exists(AppDir + QStringLiteral("pic/2008-12-15holiday2.jpg")));
        // Withdraws the fixed date, so that it does not outlast this test.
        desk::setNowSource({});
    }
};

// Supplies main() with the application object that widgets need. The moc output is included
// afterwards because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PaintTest)
#include "paint_test.moc"
