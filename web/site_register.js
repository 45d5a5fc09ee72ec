// The site's worker (service-worker.js beside the page) keeps the site's files, so that the
// page opens with no network once it has been opened online. Without it (file://, an old
// browser, a server that sends the worker with the wrong type) the page works as the single
// file does: online only.
'use strict';
if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('service-worker.js')
        .catch((error) => console.warn('Balohraf works online only here:', error));
}
