// The report on the page: the heading's dialog, as the desktop asks for it, and the report
// model's page drawn as SVG for the browser to print. What the report says and where it goes
// is the model's (the page module's); this asks for the heading, measures text in the page's
// faces for the model's layout, and draws the items it is handed.
'use strict';

const balohrafReport = (() => {
    // The report's faces: Noto Sans, its regular face and its bold, which the window's heavy
    // text wears too. The desktop's DemiBold is drawn bold there as well: fontconfig gives it
    // Noto Sans Bold where no SemiBold face is installed, and so does the browser here.
    const family = (weight) => weight >= 600 ? 'Balohraf Heavy' : 'Balohraf Report';
    const fontOf = (points, weight) => `${weight >= 600 ? 700 : 400} ${points}px "${family(weight)}"`;
    const facesLoaded = () => Promise.all(
        [400, 700].map((weight) => document.fonts.load(fontOf(10, weight), 'Аа1')));

    // Text is measured on a canvas that is never drawn on, at ten times the size, where an
    // advance is as the printed page lays it out; in points, as the page's units are.
    const scale = 10;
    const context = document.createElement('canvas').getContext('2d');
    const sized = (points, weight) => { context.font = fontOf(points * scale, weight); };
    const width = (text, points, weight) => {
        sized(points, weight);
        return context.measureText(text).width / scale;
    };
    // A line's ascent and descent, as the desktop places its lines: one under the other with
    // no gap (the face has no line gap of its own).
    const lineMetrics = (points, weight) => {
        sized(points, weight);
        const metrics = context.measureText('Hg');
        return {ascent: metrics.fontBoundingBoxAscent / scale,
                descent: metrics.fontBoundingBoxDescent / scale};
    };
    // Words wrapped at the width, each line as long as fits (a word longer than the width
    // alone on its line).
    const wrap = (text, points, weight, room) => {
        const lines = [];
        let line = '';
        for (const word of text.split(' ')) {
            const longer = line ? line + ' ' + word : word;
            if (line && width(longer, points, weight) > room) {
                lines.push(line);
                line = word;
            } else {
                line = longer;
            }
        }
        if (line) lines.push(line);
        return lines;
    };
    const measure = {
        width,
        wrappedHeight(text, points, weight, room) {
            const {ascent, descent} = lineMetrics(points, weight);
            return wrap(text, points, weight, room).length * (ascent + descent);
        },
    };

    // --- Drawing -------------------------------------------------------------------------
    const svgNs = 'http://www.w3.org/2000/svg';
    const element = (name, attributes) => {
        const made = document.createElementNS(svgNs, name);
        for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
        return made;
    };
    const anchors = {left: 'start', centre: 'middle', right: 'end'};

    // One line of text in its box, as the desktop's painter sets it.
    const textLine = (text, [x, y, w, h], item, points) => {
        const {ascent, descent} = lineMetrics(points, item.weight);
        const baseline = item.vertical === 'top' ? y + ascent
            : item.vertical === 'bottom' ? y + h - descent
            : y + (h - ascent - descent) / 2 + ascent;
        const across = item.horizontal === 'left' ? x : item.horizontal === 'right' ? x + w
            : x + w / 2;
        const drawn = element('text', {
            x: across, y: baseline, 'text-anchor': anchors[item.horizontal],
            'font-family': family(item.weight), 'font-weight': item.weight >= 600 ? 700 : 400,
            'font-size': points, fill: item.colour,
        });
        drawn.textContent = text;
        return drawn;
    };

    const drawText = (item) => {
        const [x, y, w] = item.box;
        const {points, weight} = item;
        const wide = width(item.text, points, weight);
        if (item.fit === 'shrink') {
            // Every digit of a number kept: the font made smaller until it fits.
            return [textLine(item.text, item.box, item,
                             wide > w && wide > 0 ? points * w / wide : points)];
        }
        if (item.fit === 'elide') {
            let text = item.text;
            if (wide > w) {
                const characters = Array.from(text);
                while (characters.length && width(characters.join('') + '…', points, weight) > w)
                    characters.pop();
                text = characters.join('') + '…';
            }
            return [textLine(text, item.box, item, points)];
        }
        const {ascent, descent} = lineMetrics(points, weight);
        return wrap(item.text, points, weight, w).map((line, n) =>
            textLine(line, [x, y + n * (ascent + descent), w, ascent + descent],
                     {...item, vertical: 'top'}, points));
    };

    const draw = (item) => {
        if (item.kind === 'text') return drawText(item);
        if (item.kind === 'rect') {
            const [x, y, w, h] = item.box;
            return [element('rect', {
                x, y, width: w, height: h, fill: item.fill,
                stroke: item.outline || 'none', 'stroke-width': item.outlineWidth || 0,
            })];
        }
        return [element('line', {
            x1: item.from[0], y1: item.from[1], x2: item.to[0], y2: item.to[1],
            stroke: item.colour, 'stroke-width': item.width, 'stroke-linecap': 'butt',
        })];
    };

    // While the report prints, the document is titled as the desktop's PDF is (the browser
    // names and titles its PDF after the document), then given its own title back. Printing
    // from the browser's menu prints the last report drawn, so it is titled the same.
    let reportTitle = null;
    let ownTitle = null;
    const titleForPrint = () => {
        if (reportTitle === null || ownTitle !== null) return;
        ownTitle = document.title;
        document.title = reportTitle;
    };
    const titleBack = () => {
        if (ownTitle === null) return;
        document.title = ownTitle;
        ownTitle = null;
    };
    window.addEventListener('beforeprint', titleForPrint);
    window.addEventListener('afterprint', titleBack);

    const render = (page) => {
        const svg = element('svg', {
            viewBox: `0 0 ${page.width} ${page.height}`, role: 'img', 'aria-label': page.title,
        });
        svg.append(element('rect', {x: 0, y: 0, width: page.width, height: page.height,
                                    fill: '#ffffff'}));
        for (const item of page.items) svg.append(...draw(item));
        document.getElementById('report').replaceChildren(svg);
        reportTitle = page.title;
    };

    // --- The heading ---------------------------------------------------------------------
    // The dialog's lines in its order, and the key each is kept by; the date and the pupils
    // in the class have none.
    const lines = [['headingSchool', 'school'], ['headingClass', 'class'],
                   ['headingSubject', 'subject'], ['headingDate', null],
                   ['headingTeacher', 'teacher'], ['headingPupils', null]];
    const pupilsLine = 5;
    // «Учнів у класі» is this test's, never kept: the pupils of the last paste, or the line as
    // last given, for the page's life alone.
    let pupilsInClass = '';
    // The one thing the page keeps between visits: the heading's lines but the date, once one
    // was filled in.
    const storageKey = 'balohraf.heading';
    let module = null;
    let put = null;

    // A line as it is kept and read back: cut as the desktop cuts it.
    const cut = (line) => line.slice(0, module._balohraf_kept_line_length(put(line)));

    const remembered = () => {
        let kept = {};
        try {
            const text = localStorage.getItem(storageKey);
            const parsed = text === null ? null : JSON.parse(text);
            if (parsed && typeof parsed === 'object') kept = parsed;
        } catch (error) {
            // Storage refused or a value not the page's: nothing was kept.
        }
        return lines.map(([, key]) =>
            key && typeof kept[key] === 'string' ? cut(kept[key]) : '');
    };

    // Keeps the lines but the date: nothing at all while every line is empty.
    const remember = (given) => {
        const kept = {};
        lines.forEach(([, key], n) => {
            if (key && given[n]) kept[key] = cut(given[n]);
        });
        try {
            if (Object.keys(kept).length) {
                localStorage.setItem(storageKey, JSON.stringify(kept));
            } else {
                localStorage.removeItem(storageKey);
            }
        } catch (error) {
            // A heading that could not be kept costs some typing next time, not the report.
        }
    };

    const today = () => {
        const now = new Date();
        const two = (n) => String(n).padStart(2, '0');
        return `${two(now.getDate())}.${two(now.getMonth() + 1)}.${now.getFullYear()}`;
    };

    const box = document.getElementById('headingBox');
    const field = (n) => document.getElementById(lines[n][0]);
    const problem = document.getElementById('headingPupilsProblem');
    // Told as an alert while it is shown (the page's one standing alert is its start-up's).
    const showProblem = (text) => {
        problem.textContent = text;
        problem.hidden = !text;
        if (text) {
            problem.setAttribute('role', 'alert');
            field(pupilsLine).setAttribute('aria-invalid', 'true');
        } else {
            problem.removeAttribute('role');
            field(pupilsLine).removeAttribute('aria-invalid');
        }
    };
    let answer = null;
    // OK takes the lines once the report can say what the pupils' line gives; else the
    // dialog stays open and says why under the line, which takes the focus.
    const close = (accepted) => {
        if (!answer) return;
        let given = null;
        if (accepted) {
            given = lines.map((_, n) => field(n).value.trim());
            const found = module._balohraf_pupils_problem(put(given[pupilsLine]));
            const told = found ? module.UTF8ToString(found) : '';
            if (!found) {
                given = 'error';
            } else if (told) {
                showProblem(told);
                field(pupilsLine).focus();
                field(pupilsLine).select();
                return;
            }
        }
        const settle = answer;
        answer = null;
        box.close();
        settle(given);
    };
    document.getElementById('headingOk').addEventListener('click', () => close(true));
    document.getElementById('headingCancel').addEventListener('click', () => close(false));
    box.addEventListener('cancel', (event) => {
        event.preventDefault();
        close(false);
    });
    // Enter in a line is the default button's, as in the desktop's dialog.
    box.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' && event.target.tagName === 'INPUT') {
            event.preventDefault();
            close(true);
        }
    });

    // The heading's lines, or null when the dialog was cancelled, or 'error' when the pupils'
    // line could not be checked (its error kept for balohraf_show_report_error).
    const askHeading = () => new Promise((resolve) => {
        const start = remembered();
        start[3] = today();
        start[pupilsLine] = pupilsInClass;
        showProblem('');
        start.forEach((text, n) => { field(n).value = text; });
        answer = resolve;
        box.showModal();
        field(0).focus();
    });

    // --- The command ---------------------------------------------------------------------
    let schedule = null;
    // The counts first, as Compute reads them (an error box and no report when it cannot),
    // then the heading, then the page drawn and the browser's print dialog. In the model's
    // queue, as the desktop's command holds its window's events.
    const print = () => new Promise((resolve, reject) => schedule(async () => {
        try {
            const ready = await module.ccall('balohraf_report_figures', 'number', [], [],
                                             {async: true});
            if (!ready) return resolve(false);
            const heading = await askHeading();
            if (!heading) return resolve(false);
            const failed = async () => {
                await module.ccall('balohraf_show_report_error', null, [], [], {async: true});
                resolve(false);
            };
            if (heading === 'error') return failed();
            remember(heading);
            pupilsInClass = heading[pupilsLine];
            await facesLoaded();
            heading.forEach((line, n) => module._balohraf_heading_line(n, put(line)));
            const page = module._balohraf_lay_out_report();
            if (!page) return failed();
            render(JSON.parse(module.UTF8ToString(page)));
            titleForPrint();
            try {
                window.print();
            } finally {
                titleBack();
            }
            resolve(true);
        } catch (error) {
            reject(error);
        }
    }));

    return {
        measure,
        // The model, how a text is handed to it, and its queue (page.js).
        start(model, putText, scheduleTask) {
            module = model;
            put = putText;
            schedule = scheduleTask;
        },
        print,
        // What «Учнів у класі» starts from after a paste: the pupils it read.
        pupilsFromPaste(pupils) { pupilsInClass = pupils; },
    };
})();
