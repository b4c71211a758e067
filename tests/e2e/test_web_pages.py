"""The collected links, the web browser and the contact box as their user meets them: a link
added on the links page, the browser on a local web server with a second tab from a new-window
link, the favourite-site dialog from "Collection", and "Contact us"."""

import http.server
import threading

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import Login, config, database_rows, showing_button

WINDOW_TIMEOUT = 60
# The web engine refuses to run as root with its sandbox.
ENGINE_ENV = {'QTWEBENGINE_DISABLE_SANDBOX': '1'}

PAGES = {
    '/': '<html><head><meta charset="utf-8"><title>Intranet home</title></head><body style="margin:0">'
         '<a href="/news.html" target="_blank" style="display:block;width:300px;height:80px;'
         'font-size:32px">公司新闻</a></body></html>',
    '/news.html': '<html><head><meta charset="utf-8"><title>公司新闻</title></head><body>'
                  '<h1>新闻</h1></body></html>',
}


class Pages(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = PAGES.get(self.path)
        if body is None:
            self.send_error(404)
            return
        data = body.encode('utf-8')
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


class WebPagesTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Pages)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        self.home = 'http://127.0.0.1:%d/' % self.server.server_address[1]

    def test_links_browser_favourites_and_contact_box(self):
        installation = self.install(config('王小明', 'secret', Style='0', HomePage=self.home, CloseAD='1'))
        program = self.start(installation, env=ENGINE_ENV)
        main = Login(program).log_in('secret')
        self.desktop.focus(program.x_window(main.name))

        # A link typed on the links page.
        atspi.press(showing_button(main, 'Utility'))
        atspi.press(showing_button(main, 'Image14'))
        atspi.press(showing_button(main, 'Add'))
        for control, value in (('DBEdit81', '内部网'), ('DBEdit82', self.home)):
            atspi.set_text(atspi.wait_find(main, 'text', control, predicate=atspi.showing), value)
        atspi.press(showing_button(main, 'Save'))
        wait_until(lambda: database_rows(installation, 'select NAME, LINK, KIND from links') == [('内部网', self.home, 'Other')],
                   WINDOW_TIMEOUT, 'the link stored')
        grid = atspi.wait_find(main, 'table', 'DBGrid8', predicate=atspi.showing)
        wait_until(lambda: any('内部网' in row for row in atspi.table_cells(grid)), WINDOW_TIMEOUT, 'the link listed')
        self.screenshot('links-page')

        # The browser: the home page in "主页", a new-window link opens a second tab.
        atspi.press(showing_button(main, 'Network'))
        atspi.press(showing_button(main, 'Image15'))
        atspi.wait_find(main, 'page tab', 'Intranet..', timeout=WINDOW_TIMEOUT)
        view = atspi.wait_find(main, None, 'WebBrowser', predicate=atspi.showing)
        x, y, _, _ = atspi.extents(view)
        self.desktop.click(x + 40, y + 30)
        atspi.wait_find(main, 'page tab', '公司新闻', timeout=WINDOW_TIMEOUT)
        address = atspi.wait_find(main, 'text', 'edURL', predicate=atspi.showing)
        wait_until(lambda: atspi.text(address) == self.home + 'news.html', WINDOW_TIMEOUT, 'the address of the new tab')
        self.screenshot('browser-two-tabs')

        # "Collection": the dialog with the page's address; only the title is added.
        atspi.press(showing_button(main, 'Collection'))
        favor = program.window('Collection site', role='dialog')
        url = atspi.wait_find(favor, 'text', 'Edit2')
        self.assertEqual(atspi.text(url), self.home + 'news.html')
        atspi.set_text(atspi.wait_find(favor, 'text', 'Edit1'), '新闻')
        self.screenshot('favourites')
        atspi.press(atspi.wait_find(favor, 'push button', 'OK'))
        wait_until(lambda: ('新闻', self.home + 'news.html', '') in database_rows(installation, 'select NAME, LINK, KIND from links'),
                   WINDOW_TIMEOUT, 'the favourite stored')

        # "Contact us": the product and its contact lines; a click closes the box.
        atspi.press(showing_button(main, 'System Settings'))
        atspi.press(showing_button(main, 'Image45'))
        about = program.window('Contact us', role='dialog')
        atspi.wait_find(about, 'label', 'Quorvel Tavrel 7.0')
        self.screenshot('contact-box')
        self.desktop.click(*atspi.centre(about))
        wait_until(lambda: all(t != 'Contact us' for _, t in program.windows()), WINDOW_TIMEOUT, 'the contact box to close')
