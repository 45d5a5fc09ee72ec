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
    const box = control('errorBox');
    const boxTitle = control('errorTitle');
    const boxMessage = control('errorMessage');
    const boxOk = control('errorOk');

    let model = null;
    let title = '';

    // The error box: modal, the application's title as its caption, the message as plain
    // text; resolves once closed, with the focus and the selection back where they were.
    let closeBox = null;
    const showError = (message) => new Promise((resolve) => {
        const owner = document.activeElement;
        const selection = owner && owner.tagName === 'INPUT'
            ? [owner.selectionStart, owner.selectionEnd, owner.selectionDirection] : null;
        boxTitle.textContent = title;
        boxMessage.textContent = message;
        closeBox = () => {
            closeBox = null;
            if (box.open) box.close();
            if (owner && owner !== document.body) {
                owner.focus({preventScroll: true});
                // Focus alone leaves a field's caret at its start.
                if (selection) owner.setSelectionRange(...selection);
            }
            resolve();
        };
        box.showModal();
        boxOk.focus();
    });
    boxOk.addEventListener('click', () => closeBox && closeBox());
    // Escape closes the box as OK does.
    box.addEventListener('cancel', (event) => {
        event.preventDefault();
        if (closeBox) closeBox();
    });
    // So does Enter, in every browser: Firefox's key events do not always press a focused
    // button. Its key press is spent here, never reaching the control the focus goes back to.
    box.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter') return;
        event.preventDefault();
        if (closeBox) closeBox();
    });

    const view = {
        textWritten(field, text) { fields[field].value = text; },
        // The model's colours by name: black, red, none; "none" is shown as black.
        colourChanged(field, colour) { fields[field].classList.toggle('red', colour === 'red'); },
        computeEnabledChanged(enabled) { buttons[roles.compute].disabled = !enabled; },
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
    const schedule = (task) => {
        queue = queue.then(task).catch((error) => console.error(error));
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

    model = await BalohrafModule({view, measure: balohrafReport.measure});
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
