// Firefox ESR for the page's browser tests: puppeteer-core drives it over WebDriver BiDi, and
// this process takes the tests' commands as JSON lines on stdin, one at a time, answering each
// with one JSON line on stdout: {"value": ...} or {"error": "..."}.
//
//     node firefox_bridge.mjs FIREFOX LANGUAGE
//
// Everything the tests read runs in the page (their scripts) or through BiDi; the accessible
// names and roles come from Firefox's own accessibility service, in its parent process, as
// WebDriver's computed label and role do.
import {createRequire} from 'node:module';
import readline from 'node:readline';

// puppeteer-core from the tests' own node_modules, beside this file.
const puppeteer = createRequire(import.meta.url)('puppeteer-core');

const [firefox, language] = process.argv.slice(2);
const WIDTH = 1024, HEIGHT = 768;

const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefox, headless: true, protocol: 'webDriverBiDi',
    // Lets BiDi evaluate in the browser's own window, where the accessibility service is.
    args: ['--remote-allow-system-access'],
    extraPrefsFirefox: {
        'intl.accept_languages': language,
        // The browser's own request for a site icon, which the page's policy refuses (and
        // logs): headless Chromium makes none.
        'browser.chrome.site_icons': false,
        // Nothing to reach on a closed network, and no time spent trying.
        'network.dns.disablePrefetch': true,
        'network.prefetch-next': false,
        // The page's clipboard read back by the tests' scripts, outside a user's gesture and
        // with no paste prompt, as a DevTools permission lets Chromium's.
        'dom.events.testing.asyncClipboard': true,
    },
});
const bidi = browser.connection;
let page = (await browser.pages())[0];
let severe = [], requests = [];

function watch(p) {
    p.on('console', (message) => {
        if (message.type() === 'error') severe.push({level: 'SEVERE', message: message.text()});
    });
    p.on('pageerror', (error) => severe.push({level: 'SEVERE', message: String(error)}));
    p.on('request', (request) => requests.push(request.url()));
}
watch(page);
await page.setViewport({width: WIDTH, height: HEIGHT});

const context = () => page.mainFrame()._id;

async function chromeWindow() {
    const tree = await bidi.send('browsingContext.getTree', {'moz:scope': 'chrome'});
    return tree.result.contexts.find((c) => c.url === 'chrome://browser/content/browser.xhtml')
        .context;
}

// In the browser's window: [role, name] of the accessible whose DOM id is `id` in the
// selected tab's document, as Firefox computes them (['', ''] for an element that has none).
const ACCESSIBLE = `async (id) => {
    const service = Cc['@mozilla.org/accessibilityService;1']
        .getService(Ci.nsIAccessibilityService);
    const tab = gBrowser.selectedBrowser;
    const busy = (a) => { const state = {}; a.getState(state, {});
                          return (state.value & Ci.nsIAccessibleStates.STATE_BUSY) !== 0; };
    // The content process sends its tree here as it builds it: wait for the document's.
    const documentOf = () => {
        const holder = service.getAccessibleFor(tab);
        const doc = holder && holder.firstChild;
        return doc && !busy(doc) && doc.childCount > 0 ? doc : null;
    };
    let doc = documentOf();
    while (!doc) {
        await new Promise((resolve) => {
            const seen = () => { Services.obs.removeObserver(seen, 'accessible-event');
                                 resolve(); };
            Services.obs.addObserver(seen, 'accessible-event');
        });
        doc = documentOf();
    }
    const find = (a) => {
        if (a.id === id) return a;
        for (let c = a.firstChild; c; c = c.nextSibling) {
            const found = find(c);
            if (found) return found;
        }
        return null;
    };
    const found = find(doc);
    return found ? [found.computedARIARole, found.name || ''] : ['', ''];
}`;

// A test's script as Selenium runs it: its body with `arguments`, elements given as
// {__element: selector}; an asynchronous one ends by calling its last argument.
function pageFunction(body, asynchronous) {
    const prologue = 'const args = Array.from(arguments, (a) => a && typeof a === "object" && '
        + '"__element" in a ? document.querySelector(a.__element) : a);';
    const source = asynchronous
        ? `${prologue} return new Promise((done) => { (function () { ${body}\n}).apply(null, `
          + 'args.concat([done])); });'
        : `${prologue} return (function () { ${body}\n}).apply(null, args);`;
    return new Function(source);
}

const KEY = {
    Tab: 'Tab', Enter: 'Enter', Escape: 'Escape', End: 'End', Home: 'Home',
    ArrowLeft: 'ArrowLeft', ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', Backspace: 'Backspace',
    F1: 'F1', F10: 'F10', Control: 'Control', Shift: 'Shift',
};

async function press(key) {
    if (key in KEY) await page.keyboard.press(KEY[key]);
    else await page.keyboard.type(key);
}

const commands = {
    async goto({url}) {
        await page.goto(url, {waitUntil: 'domcontentloaded'});
    },
    async js({script, args, asynchronous}) {
        return await page.evaluate(pageFunction(script, asynchronous), ...args);
    },
    async title() { return await page.title(); },
    async keys({keys}) { for (const key of keys) await press(key); },
    // The keys pressed with the modifiers held down throughout, let go in the reverse order.
    async chord({modifiers, keys}) {
        for (const modifier of modifiers) await page.keyboard.down(KEY[modifier]);
        for (const key of keys) await press(key);
        for (const modifier of modifiers.toReversed()) await page.keyboard.up(KEY[modifier]);
    },
    async click({x, y, button = 'left'}) { await page.mouse.click(x, y, {button}); },
    async viewport({width, height}) { await page.setViewport({width, height}); },
    async preload({source}) {
        return (await page.evaluateOnNewDocument(source)).identifier;
    },
    async unload({identifier}) { await page.removeScriptToEvaluateOnNewDocument(identifier); },
    async locale({locale}) {
        await bidi.send('emulation.setLocaleOverride', {locale, contexts: [context()]});
    },
    async screenshot() { return await page.screenshot({encoding: 'base64'}); },
    // Runs an asynchronous script in a blank tab of its own, then closes it.
    async inNewTab({script, args}) {
        const mine = page;
        page = await browser.newPage();
        try {
            return await commands.js({script, args, asynchronous: true});
        } finally {
            await page.close();
            page = mine;
            await page.bringToFront();
        }
    },
    async accessible({id}) {
        // Whatever the page changed is in its accessibility tree after its next frames.
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(
            () => requestAnimationFrame(resolve))));
        const result = await bidi.send('script.callFunction', {
            functionDeclaration: ACCESSIBLE, arguments: [{type: 'string', value: id}],
            awaitPromise: true, target: {context: await chromeWindow()},
        });
        if (result.result.type === 'exception') {
            throw new Error(result.result.exceptionDetails.text);
        }
        return result.result.result.value.map((v) => v.value);
    },
    // The page printed to a PDF, base64, on the paper its @page rule asks for, as Firefox's
    // "Save to PDF" does.
    async print() {
        await page.evaluate(() => document.fonts.ready);
        const printed = await bidi.send('browsingContext.print', {
            context: context(), shrinkToFit: false,
        });
        return printed.result.data;
    },
    async log() { const out = severe; severe = []; return out; },
    async requests() { const out = requests; requests = []; return out; },
    async quit() { await browser.close(); process.exit(0); },
};

const lines = readline.createInterface({input: process.stdin});
for await (const line of lines) {
    const {command, ...args} = JSON.parse(line);
    let answer;
    try {
        answer = {value: (await commands[command](args)) ?? null};
    } catch (error) {
        answer = {error: `${command}: ${error && error.stack || error}`};
    }
    process.stdout.write(JSON.stringify(answer) + '\n');
}
// The tests' end of the pipe closed without a quit: they died, so the browser goes too.
await browser.close();
