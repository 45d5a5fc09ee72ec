#!/usr/bin/python3
"""The page on its own: it asks the network for nothing, breaks none of its own policy, keeps
nothing between visits but the report heading's lines once they are filled in, and works the
same served by a static web server."""
import functools
import json
import http.server
import pathlib
import threading

from page_testing import (EXAMPLE_COUNTS, EXAMPLE_RESULTS, SETTINGS, BrowserTest, main,
                          needs, not_a_number, page_url)

# Installed before the page's own scripts: a record of every policy violation.
_WATCH = '''
window.balohrafViolations = [];
document.addEventListener('securitypolicyviolation', (event) => {
    window.balohrafViolations.push(event.violatedDirective + ' ' + event.blockedURI);
});'''

_STORED = '''
const done = arguments[0];
(async () => ({
    local: localStorage.length, session: sessionStorage.length, cookies: document.cookie,
    databases: (await indexedDB.databases()).length,
    caches: 'caches' in window ? (await caches.keys()).length : 0,
}))().then(done, (error) => done(String(error)));'''


# The report printed with a heading of these lines, OK pressed and the browser's print dialog
# left out; whether it printed.
_PRINT = '''
const [lines, done] = arguments;
window.print = () => {};
const box = document.getElementById('headingBox');
const fields = ['headingSchool', 'headingClass', 'headingSubject', 'headingDate',
                'headingTeacher'];
const watch = new MutationObserver(() => {
    if (!box.open) return;
    watch.disconnect();
    fields.forEach((id, n) => { document.getElementById(id).value = lines[n]; });
    document.getElementById('headingOk').click();
});
watch.observe(box, {attributes: true, attributeFilter: ['open']});
balohrafReport.print().then(done, (error) => done(String(error)));'''


@needs('preload')
class OfflineTest(BrowserTest):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page.add_preload(_WATCH)

    def use_the_page(self):
        """The counts of the worked example, Compute, a box, a step and Reset."""
        steps = [('change', g, c) for g, c in enumerate(EXAMPLE_COUNTS, start=1)]
        steps += [('press', 1, None), ('change', 4, 'x'), ('press', 6, None),
                  ('change', 4, '2'), ('press', 26, None)]
        return self.page.run(steps)

    @needs('network_log')
    def test_nothing_is_fetched_and_nothing_breaks_the_policy(self):
        self.page.network_requests()  # what the browser did before this page
        self.page.open()
        boxes = self.use_the_page()
        self.assertEqual(sum(boxes, []), [not_a_number('x')] * 2)
        self.assertEqual(self.page.js('return window.balohrafViolations'), [])
        self.assertEqual(self.page.severe_log(), [])
        self.assertEqual(self.page.js(
            'return performance.getEntriesByType("resource").map((e) => e.name)'), [])
        # The page itself, and its own inline data at most.
        requests = [url for url in self.page.network_requests()
                    if url != page_url() and not url.startswith('data:')]
        self.assertEqual(requests, [])

    @needs('network_log')
    def test_the_policy_lets_no_other_script_or_request_through(self):
        self.severe_expected = True  # the refusals are logged
        outcome = self.page.js_async('''
            const done = arguments[0];
            const script = document.createElement('script');
            script.textContent = 'window.balohrafInjected = true;';
            document.body.appendChild(script);
            // The violations are reported as events of their own, after the refusals.
            const reported = (fetched) => window.balohrafViolations.length < 2
                ? setTimeout(reported, 1, fetched)
                : done({injected: window.balohrafInjected === true, fetched,
                        violations: window.balohrafViolations.map((v) => v.split(' ')[0])});
            fetch('https://example.invalid/').then(() => 'fetched', () => 'refused')
                .then(reported);''')
        self.assertEqual(outcome, {'injected': False, 'fetched': 'refused',
                                   'violations': ['script-src-elem', 'connect-src']})
        self.assertFalse(any('example.invalid' in url for url in self.page.network_requests()))

    def test_nothing_is_kept_between_visits_but_the_headings_lines(self):
        self.page.js('localStorage.clear()')
        self.use_the_page()
        self.page.run([('change', 7, '5'), ('change', 30, '1.00')])
        stored = {'local': 0, 'session': 0, 'cookies': '', 'databases': 0, 'caches': 0}
        self.assertEqual(self.page.js_async(_STORED), stored)
        # A report's heading left empty keeps nothing either.
        self.page.run([('change', 1, '1')])
        self.assertTrue(self.page.js_async(_PRINT, ['', ' ', '', '', '']))
        self.assertEqual(self.page.js_async(_STORED), stored)
        self.page.open()
        state = self.page.state()
        self.assertEqual(state['texts'], ['0'] * 37)
        self.assertEqual(state['red'], [False] * 12)
        self.assertTrue(state['computeEnabled'])
        self.assertEqual(self.page.js_async(_STORED), stored)
        # Its lines filled in are kept, but the date, under one key of the page's storage.
        self.page.run([('change', 1, '1')])
        lines = ['Ліцей № 3', '7-А', 'Математика', '12.03.2026', 'О. П. Коваленко']
        self.assertTrue(self.page.js_async(_PRINT, lines))
        self.page.open()
        self.assertEqual(self.page.js_async(_STORED), dict(stored, local=1))
        self.assertEqual(json.loads(self.page.js('return localStorage.getItem(arguments[0])',
                                                 'balohraf.heading')),
                         {'school': lines[0], 'class': lines[1], 'subject': lines[2],
                          'teacher': lines[4]})
        self.assertEqual(self.page.state()['texts'], ['0'] * 37)
        self.page.js('localStorage.clear()')

    def test_a_static_server_serves_it_as_it_is(self):
        folder = pathlib.Path(SETTINGS.page).resolve().parent
        handler = functools.partial(QuietHandler, directory=str(folder))
        with http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler) as server:
            threading.Thread(target=server.serve_forever, daemon=True).start()
            try:
                port = server.server_address[1]
                self.page.open(url=f'http://127.0.0.1:{port}/{pathlib.Path(SETTINGS.page).name}')
                boxes = self.use_the_page()
                self.assertEqual(sum(boxes, []), [not_a_number('x')] * 2)
                self.page.run([('change', g, c) for g, c in enumerate(EXAMPLE_COUNTS, start=1)]
                              + [('press', 1, None)])
                self.assertEqual(self.page.texts(13, 37), EXAMPLE_RESULTS)
                self.assertEqual(self.page.js('return window.balohrafViolations'), [])
                self.assertEqual(self.page.severe_log(), [])
            finally:
                server.shutdown()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


if __name__ == '__main__':
    main()
