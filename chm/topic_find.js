// Finds text in the topic of the help viewer only, not in its side panel: marks every match in
// the topic's document, the current one in a colour of its own, and scrolls it into view. Run
// in the program's own world of the viewer page, where it defines kelmoraFindInTopic(text,
// forward) once: it returns [current match (from 1), matches], [0, 0] for none, and an empty
// text clears the marks. Running the file again keeps what it found.
'use strict';

(() => {
    if (typeof globalThis.kelmoraFindInTopic === 'function')
        return;

    const findState = {doc : null, text : '', marks : [], current : -1};
    const kMatch = '#ffff00';
    const kCurrent = '#ff9632';
    const kSkipped = new Set([ 'SCRIPT', 'STYLE', 'NOSCRIPT', 'TEXTAREA', 'TITLE' ]);

    function clearMarks() {
        const parents = new Set();
        for (const mark of findState.marks) {
            if (!mark.isConnected)
                continue;
            parents.add(mark.parentNode);
            mark.replaceWith(...mark.childNodes);
        }
        for (const parent of parents)
            parent.normalize();
        findState.marks = [];
        findState.current = -1;
    }

    function markMatches(doc, text) {
        const wanted = text.toLowerCase();
        const walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT, {
            acceptNode : (node) => kSkipped.has(node.parentNode.nodeName)
                                       ? NodeFilter.FILTER_REJECT
                                       : NodeFilter.FILTER_ACCEPT,
        });
        const nodes = [];
        for (let node = walker.nextNode(); node; node = walker.nextNode())
            nodes.push(node);
        const marks = [];
        for (const node of nodes) {
            const lower = node.data.toLowerCase();
            const starts = [];
            for (let at = lower.indexOf(wanted); at >= 0;
                 at = lower.indexOf(wanted, at + wanted.length)) {
                starts.push(at);
            }
            // From the end, so that the earlier offsets stay where they were.
            const found = [];
            for (const at of starts.reverse()) {
                const range = doc.createRange();
                range.setStart(node, at);
                range.setEnd(node, at + wanted.length);
                const mark = doc.createElement('mark');
                mark.style.background = kMatch;
                mark.style.color = 'inherit';
                range.surroundContents(mark);
                found.unshift(mark);
            }
            marks.push(...found);
        }
        return marks;
    }

    function topicDocument() {
        const frame = document.getElementById('topic');
        try {
            return frame && frame.contentDocument && frame.contentDocument.body
                       ? frame.contentDocument
                       : null;
        } catch (e) {
            return null;
        }
    }

    function findInTopic(text, forward) {
        const doc = topicDocument();
        const stale = findState.doc !== doc || findState.text !== text ||
                      !findState.marks.every((mark) => mark.isConnected);
        if (stale) {
            clearMarks();
            findState.doc = doc;
            findState.text = text;
            if (doc && text)
                findState.marks = markMatches(doc, text);
        }
        const count = findState.marks.length;
        if (count === 0)
            return [ 0, 0 ];
        if (findState.current >= 0)
            findState.marks[findState.current].style.background = kMatch;
        if (findState.current < 0)
            findState.current = forward ? 0 : count - 1;
        else
            findState.current = (findState.current + (forward ? 1 : count - 1)) % count;
        const current = findState.marks[findState.current];
        current.style.background = kCurrent;
        current.scrollIntoView({block : 'center', inline : 'nearest'});
        return [ findState.current + 1, count ];
    }

    globalThis.kelmoraFindInTopic = findInTopic;
})();
