// The view of the form model (balohraf.html): shows what the model writes and hands it what
// the user does. Every rule of the window lives in the model (WebAssembly); this only glues.
'use strict';

(async () => {
    const control = (name) => document.getElementById(name);
    // The form's roles as the model names them (the page's build writes them in): field n is
    // the control Edit<n>, button n is Button<n>.
    const roles = JSON.parse(control('formRoles').textContent);
    const fields = [null];
    for (let n = 1; n <= roles.fields; ++n) fields.push(control('Edit' + n));
    const buttons = [null];
    for (let n = 1; n <= roles.buttons; ++n) buttons.push(control('Button' + n));
    const errorBox = control('errorBox');
    const menu = control('reportMenu');
    const menuItems = Array.from(menu.querySelectorAll('[role="menuitem"]'));
    // The commands that make a report; Help and the paste need none.
    const reportItems = menuItems.filter(
        (item) => item.dataset.command !== 'Help' && item.dataset.command !== 'PasteGrades');
    const helpBox = control('helpBox');
    const helpText = control('helpText');
    const helpClose = control('helpClose');
    const pasteBox = control('pasteBox');
    const pasteText = control('pasteText');
    const pasteOk = control('pasteOk');
    const notice = control('noticeBox');

    let model = null;
    let title = '';

    // Where the focus and a field's selection are now; the function returned puts them back.
    const keepFocus = () => {
        const owner = document.activeElement;
        const selection = owner && owner.tagName === 'INPUT'
            ? [owner.selectionStart, owner.selectionEnd, owner.selectionDirection] : null;
        return () => {
            if (owner && owner !== document.body) {
                owner.focus({preventScroll: true});
                // Focus alone leaves a field's caret at its start.
                if (selection) owner.setSelectionRange(...selection);
            }
        };
    };

    // A message box: modal, the application's title as its caption, the message as plain
    // text; showing it resolves once it is closed, with the focus and the selection back where
    // they were. The error box is one, the information box another.
    const messageBox = (dialog, name) => {
        const ok = control(name + 'Ok');
        let close = null;
        ok.addEventListener('click', () => close && close());
        // Escape closes the box as OK does.
        dialog.addEventListener('cancel', (event) => {
            event.preventDefault();
            if (close) close();
        });
        // So does Enter, in every browser: Firefox's key events do not always press a focused
        // button. Its key press is spent here, never reaching the control the focus goes back
        // to.
        dialog.addEventListener('keydown', (event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            if (close) close();
        });
        return (message) => new Promise((resolve) => {
            const restoreFocus = keepFocus();
            control(name + 'Title').textContent = title;
            control(name + 'Message').textContent = message;
            close = () => {
                close = null;
                if (dialog.open) dialog.close();
                restoreFocus();
                resolve();
            };
            dialog.showModal();
            ok.focus();
        });
    };
    const showError = messageBox(errorBox, 'error');

    const view = {
        textWritten(field, text) { fields[field].value = text; },
        // The model's colours by name: black, red, none; "none" is shown as black.
        colourChanged(field, colour) { fields[field].classList.toggle('red', colour === 'red'); },
        computeEnabledChanged(enabled) {
            buttons[roles.compute].disabled = !enabled;
            // The report computes as Compute does, so it is offered exactly when Compute is.
            for (const item of reportItems)
                item.setAttribute('aria-disabled', String(!enabled));
        },
        showError,
    };

    // A text for the model: into its buffer, the length handed on.
    const put = (text) => {
        const at = model._balohraf_text_buffer(text.length);
        model.stringToUTF16(text, at, text.length * 2 + 2);
        return text.length;
    };
    const take = (length) => {
        return model.UTF16ToString(model._balohraf_text(), length * 2);
    };

    // One event at a time, as the window's one thread takes them; an error box holds the
    // queue until it is closed.
    let queue = Promise.resolve();
    let waiting = 0; // tasks in the queue, the running one among them
    const schedule = (task) => {
        ++waiting;
        queue = queue.then(task).catch((error) => console.error(error))
            .finally(() => { --waiting; });
    };
    // The decimal separator of the browser's language as Intl writes it. A language Intl
    // cannot read (WebKitGTK reports "C" under LANG=C), or knows no locale for, or none at
    // all, is handed on as an empty setting: the model's rule makes that its default, as the
    // desktop does for the C locale.
    const separatorSetting = (language) => {
        try {
            if (!language || Intl.NumberFormat.supportedLocalesOf(language).length === 0)
                return '';
            const separator = new Intl.NumberFormat(language).formatToParts(1.5)
                .find((part) => part.type === 'decimal');
            return separator ? separator.value : '';
        } catch (error) {
            return ''; // not a language tag
        }
    };
    // A call the model may suspend in (an error box): its promise settles when it returns.
    const call = (name, ...args) =>
        model.ccall(name, null, args.map(() => 'number'), args, {async: true});

    // The module's WebAssembly, as the page carries it (gzip, base64), decompressed.
    const moduleBinary = async () => {
        const packed = await fetch('data:application/gzip;base64,'
                                   + control('moduleBinary').textContent);
        return new Response(packed.body.pipeThrough(new DecompressionStream('gzip')))
            .arrayBuffer();
    };

    model = await BalohrafModule({view, measure: balohrafReport.measure,
                                  wasmBinary: await moduleBinary()});
    window.balohrafIdle = () => queue; // lets a test or a benchmark wait for the model
    balohrafReport.start(model, put, schedule);

    model._balohraf_use_separator(put(separatorSetting(navigator.language)));
    // The installed site names its page, whose address may be its folder's alone.
    const named = document.querySelector('meta[name="program-file"]');
    let file = named ? named.content : location.pathname;
    try { file = decodeURIComponent(file); } catch (error) { /* kept as it is */ }
    title = take(model._balohraf_application_title(put(file)));

    for (let n = 1; n <= roles.fields; ++n) {
        const field = fields[n];
        model._balohraf_load(n, put(field.value));
        field.addEventListener('input', () => {
            const text = field.value;
            schedule(() => n <= roles.countFields ? call('balohraf_changed', n, put(text))
                                                  : model._balohraf_load(n, put(text)));
        });
    }
    for (let n = 1; n <= roles.buttons; ++n)
        buttons[n].addEventListener('click', () => schedule(() => call('balohraf_pressed', n)));
    // Tab into a field selects its whole text, as in the window. Chromium and WebKit do it
    // themselves; Firefox puts the caret somewhere after its focus event, so the selection
    // is made when the Tab key comes up.
    let tabbedFrom = null;
    document.addEventListener('keydown', (event) => {
        if (event.key === 'Tab') tabbedFrom = document.activeElement;
    }, true);
    document.addEventListener('keyup', (event) => {
        const field = document.activeElement;
        if (event.key === 'Tab' && field !== tabbedFrom && fields.includes(field)) field.select();
        tabbedFrom = null;
    }, true);

    // --- The report menu ------------------------------------------------------------------

    // The report from the counts as Compute reads them, made at once: its two clipboard
    // forms, or null (while Compute is disabled, as the commands are, or when a count cannot
    // be read: then Compute's box is shown in its turn).
    const makeReportNow = () => {
        if (buttons[roles.compute].disabled) return null;
        if (!model._balohraf_make_report()) {
            schedule(() => call('balohraf_show_report_error'));
            return null;
        }
        const form = (n) => model.UTF8ToString(model._balohraf_report_text(n),
                                               model._balohraf_report_length(n));
        return {text: form(0), html: form(1)};
    };
    // The copy event's way, inside the gesture: both forms set, as they are, by a listener of
    // the copy that execCommand makes. False where the browser refuses it.
    const copyByEvent = (report) => {
        let filled = false;
        const fill = (event) => {
            event.clipboardData.setData('text/plain', report.text);
            event.clipboardData.setData('text/html', report.html);
            event.preventDefault();
            filled = true;
        };
        document.addEventListener('copy', fill);
        try {
            return document.execCommand('copy') && filled;
        } catch (error) {
            return false;
        } finally {
            document.removeEventListener('copy', fill);
        }
    };

    // The asynchronous Clipboard API's write of one item with both forms; resolves false where
    // it is refused or missing. Chromium rewrites the HTML it is given here (its sanitizer
    // parses and serializes it again), so this way comes second.
    const copyByClipboardItem = async (report) => {
        if (!navigator.clipboard || !navigator.clipboard.write
            || typeof ClipboardItem !== 'function')
            return false;
        try {
            await navigator.clipboard.write([new ClipboardItem({
                'text/plain': new Blob([report.text], {type: 'text/plain'}),
                'text/html': new Blob([report.html], {type: 'text/html'}),
            })]);
            return true;
        } catch (error) {
            return false;
        }
    };

    // Copy: the window's two forms, byte for byte from the report model, in the gesture that
    // asked for them (a browser takes a copy only there). Events still waiting for the model
    // come first, and then the gesture may have passed: the asynchronous write, in its turn.
    const copyResults = () => {
        if (waiting > 0) {
            schedule(async () => {
                const report = makeReportNow();
                if (report && !(await copyByClipboardItem(report))) copyByEvent(report);
            });
            return;
        }
        const report = makeReportNow();
        if (report && !copyByEvent(report)) schedule(() => copyByClipboardItem(report));
    };

    // The printed report, through the browser's print dialog (where "Save as PDF" saves it
    // too): the heading asked for, then the report model's page drawn and printed.
    function printReport() {
        balohrafReport.print();
    }

    // Save and Print make the report first, as the window does: a count that cannot be read
    // gives Compute's box and nothing else. After the events still waiting for the model.
    const printMadeReport = () => {
        const print = () => {
            if (makeReportNow()) printReport();
        };
        if (waiting > 0) schedule(print);
        else print();
    };

    // The help: modal over the form, scrolled inside; Escape or Закрити closes it and the
    // focus goes back where it was.
    let closeHelp = null;
    const showHelp = () => {
        if (helpBox.open) return;
        const restoreFocus = keepFocus();
        closeHelp = () => {
            closeHelp = null;
            if (helpBox.open) helpBox.close();
            restoreFocus();
        };
        helpBox.showModal();
        helpText.focus({preventScroll: true});
    };
    helpClose.addEventListener('click', () => closeHelp && closeHelp());
    // Enter on Закрити presses it in every browser, as OK's does in the error box: Firefox's
    // key events do not always press a focused button.
    helpClose.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter') return;
        event.preventDefault();
        if (closeHelp) closeHelp();
    });
    helpBox.addEventListener('cancel', (event) => {
        event.preventDefault();
        if (closeHelp) closeHelp();
    });

    // --- The paste of the pupils' grades --------------------------------------------------

    // The clipboard's text where the browser hands it to the page: a permission granted, or
    // its own Paste button pressed (Firefox, WebKit). Null where it has no such reading or
    // the reading is refused. Asked for inside the user's gesture, as the browsers require.
    const readClipboard = () => {
        try {
            if (navigator.clipboard && typeof navigator.clipboard.readText === 'function')
                return navigator.clipboard.readText().catch(() => null);
        } catch (error) {
            // Refused at once.
        }
        return Promise.resolve(null);
    };

    // The model's preview of a text: 1 with marks, 0 with none, -1 when it could not be made.
    const describe = (text) => model._balohraf_describe_paste(put(text));
    // The preview's texts as the module numbers them; the counts follow, grade 1 first.
    const texts = {nothing: 0, intro: 1, gradeCaption: 2, countCaption: 3, absent: 4,
                   skipped: 5, classSize: 6, counts: 7};
    const previewText = (n) => model.UTF8ToString(model._balohraf_preview_text(n),
                                                  model._balohraf_preview_length(n));

    // The preview's dialog, modal, as the heading's: with no text from the clipboard it opens
    // on a place to paste one (its paste event gives the text; OK reads what was typed there),
    // then shows what the model read. Resolves with true for the preview's OK, false when
    // cancelled, or with the model's 0 or -1 for a text with nothing to preview (closed then).
    let pasteAnswer = null;
    const askPaste = (described) => new Promise((resolve) => {
        const restoreFocus = keepFocus();
        const finish = (answer) => {
            pasteAnswer = null;
            if (pasteBox.open) pasteBox.close();
            restoreFocus();
            resolve(answer);
        };
        const show = (found) => {
            if (found !== 1) return finish(found);
            control('pasteIntro').textContent = previewText(texts.intro);
            control('pasteGradeCaption').textContent = previewText(texts.gradeCaption);
            control('pasteCountCaption').textContent = previewText(texts.countCaption);
            control('pasteCounts').querySelectorAll('td').forEach((cell, n) => {
                cell.textContent = previewText(texts.counts + n);
            });
            control('pasteAbsent').textContent = previewText(texts.absent);
            const skipped = control('pasteSkipped');
            skipped.textContent = previewText(texts.skipped);
            skipped.hidden = !skipped.textContent;
            control('pasteEntry').hidden = true;
            control('pastePreview').hidden = false;
            pasteBox.setAttribute('aria-describedby', 'pasteIntro');
            pasteOk.focus();
        };
        // OK: the preview's answer, or, on the place to paste, what was typed there.
        pasteAnswer = (answer) => {
            if (answer !== true || control('pastePreview').hidden === false) finish(answer);
            else show(describe(pasteText.value));
        };
        pasteAnswer.read = (text) => show(describe(text));
        const entry = described === null;
        control('pasteEntry').hidden = !entry;
        control('pastePreview').hidden = true;
        pasteBox.setAttribute('aria-describedby', 'pasteEntryLabel');
        pasteText.value = '';
        pasteBox.showModal();
        if (entry) pasteText.focus();
        else show(described);
    });
    pasteText.addEventListener('paste', (event) => {
        event.preventDefault();
        const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
        if (pasteAnswer) pasteAnswer.read(text);
    });
    pasteOk.addEventListener('click', () => pasteAnswer && pasteAnswer(true));
    control('pasteCancel').addEventListener('click', () => pasteAnswer && pasteAnswer(false));
    pasteBox.addEventListener('cancel', (event) => {
        event.preventDefault();
        if (pasteAnswer) pasteAnswer(false);
    });
    // Enter presses the focused button in every browser (Firefox's key events do not always
    // press it), and OK anywhere else but the place to paste, where it starts a line.
    pasteBox.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter' || event.target === pasteText || !pasteAnswer) return;
        event.preventDefault();
        pasteAnswer(event.target.id !== 'pasteCancel');
    });

    const showNotice = messageBox(notice, 'notice');

    // Paste: the clipboard read in the gesture, then, in the model's turn, the preview; its
    // OK writes the twelve counts as typing them would (their checks' boxes as typing brings
    // them) and gives the report's «Учнів у класі» the pupils read. A text with no mark says
    // so and writes nothing.
    const pasteGrades = () => {
        const reading = readClipboard();
        schedule(async () => {
            const text = await reading;
            let answer = text === null ? null : describe(text);
            if (answer === null || answer === 1) answer = await askPaste(answer);
            if (answer === true) {
                balohrafReport.pupilsFromPaste(previewText(texts.classSize));
                await call('balohraf_paste');
            } else if (answer === 0) {
                await showNotice(previewText(texts.nothing));
            } else if (answer === -1) {
                await call('balohraf_show_report_error');
            }
        });
    };

    const commands = {Copy: copyResults, SavePdf: printMadeReport, Print: printMadeReport,
                      Help: showHelp, PasteGrades: pasteGrades};
    const enabled = (item) => item.getAttribute('aria-disabled') !== 'true';
    // A modal box takes every key and click until it is closed, as on the desktop.
    const modal = () => errorBox.open || helpBox.open || pasteBox.open || notice.open;

    // The shortcuts as the window's menu names them ("Ctrl+Shift+C"). Ctrl is Command on a
    // Mac, as Qt maps it. A letter is matched by the character it types, or by its key's place
    // where the layout types no Latin letter (Ukrainian), as the desktop matches it.
    const mac = /Mac|iPhone|iPad/.test(navigator.platform);
    const shortcuts = menuItems.map((item) => {
        const parts = item.dataset.shortcut.split('+');
        return {item, ctrl: parts.includes('Ctrl'), shift: parts.includes('Shift'),
                alt: parts.includes('Alt'), key: parts[parts.length - 1]};
    });
    const pressed = (event, shortcut) => {
        if ((mac ? event.metaKey : event.ctrlKey) !== shortcut.ctrl
            || (mac ? event.ctrlKey : event.metaKey) || event.shiftKey !== shortcut.shift
            || event.altKey !== shortcut.alt)
            return false;
        if (shortcut.key.length > 1) return event.key === shortcut.key;
        const typed = event.key.length === 1 ? event.key.toUpperCase() : '';
        return /^[A-Z]$/.test(typed) ? typed === shortcut.key : event.code === 'Key' + shortcut.key;
    };

    let closeMenu = null;
    const focusItem = (index) => {
        menuItems[(index + menuItems.length) % menuItems.length].focus({preventScroll: true});
    };
    // Opens the menu at (x, y) in the viewport, kept inside it; from the keyboard its first
    // item is chosen, from the mouse none until an arrow or the pointer chooses one.
    const openMenu = (x, y, byKeyboard) => {
        if (closeMenu) closeMenu(false);
        const restoreFocus = keepFocus();
        closeMenu = (refocus) => {
            closeMenu = null;
            menu.hidden = true;
            if (refocus) restoreFocus();
        };
        menu.hidden = false;
        const room = document.documentElement;
        menu.style.left = Math.max(0, Math.min(x, room.clientWidth - menu.offsetWidth)) + 'px';
        menu.style.top = Math.max(0, Math.min(y, room.clientHeight - menu.offsetHeight)) + 'px';
        if (byKeyboard) focusItem(0);
        else menu.focus({preventScroll: true});
    };
    // Runs a chosen item: the menu closes and the focus is back before the command starts, as
    // a desktop menu does; a disabled item does nothing and keeps the menu.
    const choose = (item) => {
        if (!enabled(item)) return;
        if (closeMenu) closeMenu(true);
        commands[item.dataset.command]();
    };

    // The page-wide shortcuts, ahead of the browser's own where it lets a page have the key.
    // A disabled command's key does nothing, and does not fall through to the browser either.
    // Ctrl+Shift+V is the paste's in a field too, as in the window, not the browser's paste
    // as plain text; in the paste's own place to paste it is the browser's again.
    window.addEventListener('keydown', (event) => {
        const shortcut = shortcuts.find((s) => pressed(event, s));
        if (!shortcut || event.isComposing) return;
        if (event.target === pasteText && shortcut.item.dataset.command === 'PasteGrades') return;
        event.preventDefault();
        if (modal() || event.repeat) return;
        if (closeMenu) closeMenu(true);
        if (enabled(shortcut.item)) commands[shortcut.item.dataset.command]();
    });

    // The menu from the keyboard: the ContextMenu key or Shift+F10 where a field does not take
    // it for its own menu; below the control that has the focus.
    const isField = (element) => element && element.tagName === 'INPUT';
    window.addEventListener('keydown', (event) => {
        const asked = event.key === 'ContextMenu'
            || (event.key === 'F10' && event.shiftKey && !event.ctrlKey && !event.altKey
                && !event.metaKey);
        if (!asked || modal() || menu.contains(event.target) || isField(event.target)) return;
        event.preventDefault();
        const focused = document.activeElement;
        const at = focused && focused !== document.body
            ? focused.getBoundingClientRect() : {left: 0, bottom: 0};
        openMenu(at.left, at.bottom, true);
    });

    // The mouse's right button keeps the focus where it is, as on the desktop, unless it is on
    // a field, which shows the browser's own menu.
    document.addEventListener('mousedown', (event) => {
        if (event.button === 2 && !isField(event.target) && !modal()) event.preventDefault();
        else if (closeMenu && !menu.contains(event.target)) closeMenu(false);
    });
    document.addEventListener('contextmenu', (event) => {
        if (menu.contains(event.target)) return event.preventDefault();
        if (isField(event.target) || modal()) return;
        event.preventDefault();
        const fromKeyboard = event.button !== 2;
        if (fromKeyboard) {
            const at = event.target.getBoundingClientRect ? event.target.getBoundingClientRect()
                                                          : {left: 0, bottom: 0};
            openMenu(at.left, at.bottom, true);
        } else {
            openMenu(event.clientX, event.clientY, false);
        }
    });

    menu.addEventListener('keydown', (event) => {
        const at = menuItems.indexOf(document.activeElement);
        const moves = {ArrowDown: at < 0 ? 0 : at + 1, ArrowUp: at < 0 ? -1 : at - 1,
                       Home: 0, End: -1};
        if (event.key in moves) {
            focusItem(moves[event.key]);
        } else if ((event.key === 'Enter' || event.key === ' ') && at >= 0) {
            choose(menuItems[at]);
        } else if (event.key === 'Escape' || event.key === 'Tab') {
            closeMenu(true);
        } else {
            return;
        }
        event.preventDefault();
        event.stopPropagation();
    });
    for (const item of menuItems) {
        item.addEventListener('click', () => choose(item));
        item.addEventListener('mousemove', () => {
            if (document.activeElement !== item) item.focus({preventScroll: true});
        });
    }
    // The menu closes when the focus or the window goes elsewhere.
    menu.addEventListener('focusout', (event) => {
        if (closeMenu && !menu.contains(event.relatedTarget)) closeMenu(false);
    });
    window.addEventListener('blur', () => closeMenu && closeMenu(false));
    window.addEventListener('resize', () => closeMenu && closeMenu(false));

    fields[1].focus();
    fields[1].select();
})().catch((error) => {
    // A start-up that failed leaves a form that does nothing: the page says so, above it, in
    // plain text (the reason's markup is shown, not obeyed), and the console keeps the rest.
    console.error(error);
    let reason;
    try {
        reason = error instanceof Error ? error.message || error.name : String(error);
    } catch (unprintable) {
        reason = typeof error;
    }
    const notice = document.getElementById('startupFailure').content.firstElementChild;
    const shown = notice.cloneNode(true);
    shown.append(reason);
    document.body.prepend(shown);
});
